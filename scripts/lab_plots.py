#!/usr/bin/python3
"""Charts of a velmoria-lab report, drawn with matplotlib.

usage: lab_plots.py DATA.json FOLDER

DATA.json is written by `velmoria-lab report --plots FOLDER`. Three charts go
to FOLDER, each as PNG (960x600 pixels) and SVG:
  win-rates     win rate per value of each characteristic, with its 95% interval
  game-length   rounds of the won games
  region-share  the share of the regions each player holds, turn by turn, in one game
"""
import json
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

WIDTH, HEIGHT, DPI = 9.6, 6.0, 100


def save(fig, folder, name):
    for ext in ("png", "svg"):
        fig.savefig(os.path.join(folder, f"{name}.{ext}"), dpi=DPI)
    plt.close(fig)


def win_rates(data, folder):
    fig, axes = plt.subplots(1, 4, figsize=(WIDTH, HEIGHT), sharey=True)
    for ax, ch in zip(axes, data["characteristics"]):
        values = [v for v in ch["values"] if v["count"] > 0]
        x = [v["value"] for v in values]
        y = [100 * v["rate"] for v in values]
        below = [max(0.0, 100 * (v["rate"] - v["low"])) for v in values]
        above = [max(0.0, 100 * (v["high"] - v["rate"])) for v in values]
        ax.bar(x, y, color="tab:blue", alpha=0.7)
        ax.errorbar(x, y, yerr=[below, above], fmt="none", ecolor="black", capsize=4)
        ax.set_xticks([1, 2, 3, 4])
        ax.set_xlim(0.4, 4.6)
        ax.set_title(ch["name"])
        ax.set_xlabel("value")
    axes[0].set_ylabel("win rate, % (95% interval)")
    fig.suptitle(f"Win rate per characteristic value ({data['games']} games)")
    fig.tight_layout()
    save(fig, folder, "win-rates")


def game_length(data, folder):
    fig, ax = plt.subplots(figsize=(WIDTH, HEIGHT))
    rounds = data["rounds"]
    if rounds:
        ax.hist(rounds, bins=min(50, max(5, len(set(rounds)))), color="tab:green", alpha=0.8)
    ax.set_xlabel("rounds")
    ax.set_ylabel("games")
    ax.set_title(f"Length of the won games ({len(rounds)} won, {data['stalled']} stalled)")
    fig.tight_layout()
    save(fig, folder, "game-length")


def region_share(data, folder):
    game = data["share_game"]
    turns = game["turns"]
    fig, ax = plt.subplots(figsize=(WIDTH, HEIGHT))
    if turns:
        x = list(range(1, len(turns) + 1))
        series = [[100 * t[p] / game["regions"] for t in turns] for p in range(game["players"])]
        ax.stackplot(x, series, labels=[f"player {p + 1}" for p in range(game["players"])])
        ax.set_xlim(1, len(turns))
        ax.legend(loc="upper left", fontsize="small", ncol=2)
    ax.set_ylim(0, 100)
    ax.set_xlabel("turn")
    ax.set_ylabel("share of the regions, %")
    ax.set_title(f"Regions held, turn by turn: game of seed {game['seed']}")
    fig.tight_layout()
    save(fig, folder, "region-share")


def main():
    if len(sys.argv) == 2 and sys.argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8") as f:
        data = json.load(f)
    folder = sys.argv[2]
    win_rates(data, folder)
    game_length(data, folder)
    region_share(data, folder)
    return 0


if __name__ == "__main__":
    sys.exit(main())
