// Host options: written next.
