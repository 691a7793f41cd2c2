#!/usr/bin/python3
"""Charts of a velmoria-lab report, drawn with matplotlib.

usage: lab_plots.py DATA.json FOLDER

DATA.json is written by `velmoria-lab report --plots FOLDER`: the report of one
group (as `report --json` gives it) with the game lengths and one replayed
game. Four charts go to FOLDER, each as PNG (960x600 pixels) and SVG:
  win-rates     win share per value of each characteristic, over all games and
                over the decided ones, with 95% intervals, n per bar and the
                chance line (the share every player would have if none were better)
  ratings       log-strength per value of each characteristic from the
                finishing order, with 95% intervals
  game-length   rounds of the won games, with the round limit marked
  region-share  the share of the regions each player holds, turn by turn, in one game
Every title names the world and the options the games were played with.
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


def setting(data):
    """The world and the options, for a chart's title."""
    o = data["options"]
    styles = "drawn styles" if o["random_styles"] else "default styles"
    if o["styles"]:
        styles += " with players " + ",".join(sorted(o["styles"], key=int)) + " set"
    if o.get("challengers"):
        styles += ", the challenger as player " + ",".join(map(str, o["challengers"]))
    text = (f"{data['world']['name']} ({data['world']['file']}): {o['players']} players, win {o['win']}, "
            f"move {o['move']}, {'retreats' if o['retreat'] else 'no retreats'}, {styles},\n"
            f"round limit {o['round_limit']}, {o['seeds']} seeds, design {o['design']}, "
            f"program {data['version']['program']} ({data['version']['build']})")
    if "pooled" in data:
        text += f", pooled from {len(data['pooled'])} groups"
    return text


def compact(n):
    """A count in at most four characters: 950, 27k, 1.2M."""
    if n < 1000:
        return str(n)
    if n < 1_000_000:
        return f"{n / 1000:.0f}k"
    return f"{n / 1_000_000:.1f}M"


def title(fig, what, data):
    fig.suptitle(f"{what}\n{setting(data)}", fontsize="medium")


def win_rates(data, folder):
    players = data["options"]["players"]
    won_share = data["won"] / data["games"] if data["games"] else 0
    fig, axes = plt.subplots(1, 4, figsize=(WIDTH, HEIGHT), sharey=True)
    top = 0
    for ax, ch in zip(axes, data["characteristics"]):
        for offset, view, colour, label in ((-0.2, "all", "tab:blue", "all games"),
                                            (0.2, "decided", "tab:orange", "decided games")):
            values = [v for v in ch["values"] if v[view]["n"] > 0]
            x = [v["value"] + offset for v in values]
            y = [100 * v[view]["share"] for v in values]
            below = [max(0.0, 100 * (v[view]["share"] - v[view]["low95"])) for v in values]
            above = [max(0.0, 100 * (v[view]["high95"] - v[view]["share"])) for v in values]
            ax.bar(x, y, width=0.38, color=colour, alpha=0.75, label=label)
            ax.errorbar(x, y, yerr=[below, above], fmt="none", ecolor="black", capsize=3)
            for xi, v, hi in zip(x, values, above):
                yi = 100 * v[view]["share"] + hi
                top = max(top, yi)
                ax.text(xi, yi + 0.3, f"n={v[view]['n']}", ha="center", va="bottom", rotation=90, fontsize="x-small")
        # Equal players: one in `players` of the decided games, the same share of the won ones.
        ax.axhline(100 / players, color="tab:orange", linestyle="--", linewidth=1)
        ax.axhline(100 * won_share / players, color="tab:blue", linestyle=":", linewidth=1)
        ax.set_xticks([1, 2, 3, 4])
        ax.set_xlim(0.4, 4.6)
        ax.set_title(ch["name"])
        ax.set_xlabel("value")
    axes[0].set_ylim(0, max(top * 1.25, 100 / players * 1.5))
    axes[0].set_ylabel("win share, % (95% interval)")
    handles, labels = axes[0].get_legend_handles_labels()
    handles += [plt.Line2D([], [], color="tab:blue", linestyle=":"), plt.Line2D([], [], color="tab:orange", linestyle="--")]
    labels += ["chance, all games", "chance, decided games"]
    fig.legend(handles, labels, loc="lower center", ncol=4, fontsize="small", frameon=False)
    title(fig, f"Win share per characteristic value ({data['games']} games, {data['won']} decided)", data)
    fig.tight_layout(rect=(0, 0.06, 1, 1))
    save(fig, folder, "win-rates")


def ratings(data, folder):
    fig, axes = plt.subplots(1, 4, figsize=(WIDTH, HEIGHT), sharey=True)
    for ax, ch in zip(axes, data["characteristics"]):
        rated = [v for v in ch["values"] if v["rating"] is not None]
        x = [v["value"] for v in rated]
        y = [v["rating"]["log_strength"] for v in rated]
        below = [v["rating"]["log_strength"] - v["rating"]["low95"] for v in rated]
        above = [v["rating"]["high95"] - v["rating"]["log_strength"] for v in rated]
        ax.errorbar(x, y, yerr=[below, above], fmt="o", color="tab:purple", capsize=4)
        ax.axhline(0, color="grey", linewidth=1)
        # The pairs each rating rests on, under its value where they cover nothing.
        pairs = {v["value"]: v["rating"]["pairs"] for v in rated}
        ax.set_xticks([1, 2, 3, 4])
        ax.set_xticklabels([f"{x}\n{compact(pairs[x])}" if x in pairs else str(x) for x in (1, 2, 3, 4)],
                           fontsize="small")
        ax.set_xlim(0.4, 4.6)
        ax.set_title(ch["name"])
        ax.set_xlabel("value (n: pairs compared)")
    axes[0].set_ylabel("log-strength from the finishing order (95% interval)")
    title(fig, "Ratings per characteristic value (Bradley-Terry over the pairs of each finishing order)", data)
    fig.tight_layout()
    save(fig, folder, "ratings")


def game_length(data, folder):
    fig, ax = plt.subplots(figsize=(WIDTH, HEIGHT))
    counts = data["round_counts"]
    limit = data["round_limit"]
    if counts:
        values = [c[0] for c in counts]
        weights = [c[1] for c in counts]
        ax.hist(values, weights=weights, bins=min(50, max(5, len(values))), color="tab:green", alpha=0.8,
                label=f"won games ({data['won']})")
    stalled = data["stalled"]["k"]
    ax.axvline(limit, color="tab:red", linestyle="--",
               label=f"round limit {limit}: {stalled} stalled games end here, not shown")
    ax.set_xlim(0, limit * 1.05)
    ax.set_xlabel("rounds")
    ax.set_ylabel("games")
    ax.legend(loc="upper center", bbox_to_anchor=(0.5, -0.1), ncol=2, fontsize="small", frameon=False)
    title(fig, "Length of the won games", data)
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
        # Beside the chart, where it covers nothing.
        ax.legend(loc="upper left", bbox_to_anchor=(1.01, 1), fontsize="small", frameon=False)
    ax.set_ylim(0, 100)
    ax.set_xlabel("turn")
    ax.set_ylabel("share of the regions, %")
    title(fig, f"Regions held, turn by turn: game of seed {game['seed']}", data)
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
    ratings(data, folder)
    game_length(data, folder)
    region_share(data, folder)
    return 0


if __name__ == "__main__":
    sys.exit(main())
