"""Drawing code for the game's pictures, shared by the gen/ modules."""
