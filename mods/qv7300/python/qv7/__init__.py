"""The game's own script package: the objects that stand for players in the
arguments of script events."""


class Player:
    """A player as the scripts see it: its index on the server."""

    def __init__(self, index):
        self.index = index

    def __repr__(self):
        return "Player(%d)" % self.index


_players = {}


def playerConvFunc(index):
    """The script object of the player with this index, the same one for as
    long as the scripts run."""
    player = _players.get(index)
    if player is None:
        player = _players[index] = Player(index)
    return player


def init_module():
    """Called once when the interpreter starts."""
    _players.clear()
