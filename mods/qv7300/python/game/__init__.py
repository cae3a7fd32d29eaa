"""The game's scripts: game modes and what they share."""
