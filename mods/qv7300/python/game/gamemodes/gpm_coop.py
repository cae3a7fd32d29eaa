"""The co-op game mode: players and bots against the strategic AI. Its
rounds are played as conquest rounds: tickets, captures, greetings and
kills count the same way."""

from game.gamemodes.gpm_cq import *  # noqa: F401,F403
