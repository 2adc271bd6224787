"""The menu's model for the benchmark's workloads: the program's one Python model of its dialogue,
tests/model/dialogue_model.py, which the large-input runs under tests/robustness share."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "model"))
from dialogue_model import MODE_WORDS, exchange, menu_exchange, menu_session  # noqa: E402, F401
