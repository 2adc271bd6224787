"""Whole-program benchmark of the cipher console: workloads, runner and report."""
