"""Dimensioning a table of trunk groups with erlang_lines, as in a notebook.

Each group has a busy-hour load in Erlangs and a permitted loss; the module gives the lines each
needs, the loss those lines meet, and the largest load they would take, in the program's own
arithmetic: the same counts and digits as `erlang-lines lines --input groups.txt`.

    /usr/bin/python3 docs/python-example.py
"""

import numpy as np

import erlang_lines as el

# The groups: a name, the busy-hour load (Erlangs) and the permitted loss, as NumPy arrays.
names = np.array(["north-1", "north-2", "east", "south", "west", "airport"])
loads = np.array([12.5, 48.0, 110.25, 3.2, 260.0, 75.0])
losses = np.array(["1%", "1%", "0.5%", "2%", "0.1%", "1%"])  # texts as typed, or floats

# One call for every group; each answer is an array in the order of the groups.
needed = el.lines(losses, loads)
blocking = el.loss(needed, loads)
largest = el.load(needed, losses)
headroom = largest - loads

print(f"{'group':<10}{'load':>8}{'loss':>7}{'lines':>7}{'blocking':>12}{'largest':>10}{'room':>8}")
for row in zip(names, loads, losses, needed, blocking, largest, headroom):
    name, load, loss, count, found, most, room = row
    print(f"{name:<10}{load:>8.2f}{loss:>7}{count:>7}{found:>12.6f}{most:>10.4f}{room:>8.2f}")

# The same rows as the command line writes them, digit for digit: its texts.
shown = el.lines(losses, loads, texts=True)
print("as the command line shows them:", ", ".join(shown.blocking))

# What if the loads grow by 10% and 20%: the values broadcast as NumPy's do.
growth = np.array([[1.0], [1.1], [1.2]])
print("lines at today's loads, +10% and +20%:")
print(el.lines(losses, loads * growth))

# At a 5% loss, and with half of the blocked calls trying again at once (retries).
print("at 5%:              ", el.lines("5%", loads).tolist())
print("at 5%, 50% recall:  ", el.lines("5%", loads, recall="50%").tolist())

try:
    import pandas as pd
except ImportError:
    print("pandas is not installed: the same table as a DataFrame is left out")
else:
    groups = pd.DataFrame({"group": names, "load": loads, "loss": losses})
    groups["lines"] = el.lines(groups["loss"].to_numpy(), groups["load"].to_numpy())
    groups["largest"] = el.load(groups["lines"].to_numpy(), groups["loss"].to_numpy())
    print("with pandas:")
    print(groups.to_string(index=False))
