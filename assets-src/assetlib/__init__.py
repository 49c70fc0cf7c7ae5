"""Helpers shared by the asset modules in gen/."""
