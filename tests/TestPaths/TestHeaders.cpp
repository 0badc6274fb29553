// The precompiled GoogleTest headers' own object: nothing of its own.
