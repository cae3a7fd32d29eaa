"""Game-mode modules, one per game mode name (python/game/gamemodes/<name>.py)."""
