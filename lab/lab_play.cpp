/*
 * Plays a run of numbered games and writes a result line for each. RUN_PLAY checks the plan, reads
 * what an earlier run left, picks this shard's remaining games and passes them to PLAY_GAMES,
 * whose sink puts the lines back into game order. With more than one job PLAY_GAMES forks workers,
 * each joined to the parent by two pipes: a game number goes down, a line comes back, and only
 * then is the next number sent. The world must be prepared before the fork, since the workers
 * inherit it. LAB_STOP ends the handing out, not the games in progress.
 */
#include "lab/lab_play.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "game/trace.h"
#include "lab/lab_design.h"
#include "lab/lab_results.h"
#include "platform/host/terminal_text.h"

volatile std::sig_atomic_t LAB_STOP = 0;

namespace {

// Messages name files and quote their lines: nothing of either may reach the
// terminal as a command.
void SAY(const std::string& message) { std::fprintf(stderr, "velmoria-lab: %s\n", ESCAPED(message).c_str()); }

// A pipe may take fewer bytes than offered, so the loop goes on from where the last write stopped;
// an interrupted call is repeated.
bool WRITE_ALL(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads exactly `size` bytes; false at the end of the stream or on an error.
bool READ_ALL(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        // read gives 0 once the write end is closed everywhere, which is how a worker learns that
        // no more games come.
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The parent's view of one worker. BUSY holds from the sending of GAME until its line arrives, so
// a worker has at most one game outstanding. A descriptor of -1 is closed or was never opened.
struct WORKER {
    pid_t PID = -1;
    int TO = -1;     // game numbers to the worker
    int FROM = -1;   // result lines from it
    bool BUSY = false;
    int64_t GAME = 0;
    std::string PENDING;  // a result line not yet whole
};

// A worker: reads game numbers until its pipe closes, answers each with its
// result line. An interrupt is the parent's to handle; the worker ends its game.
[[noreturn]] void WORKER_BODY(const LAB_OPTIONS& options, uint32_t first_seed, int from_parent, int to_parent) {
    // Ctrl-C reaches the whole foreground process group, so without this a worker would die in
    // mid-game. SIGTERM goes back to its default because END_WORKERS uses it to end a worker at
    // once.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGTERM, SIG_DFL);
    for (int64_t game; READ_ALL(from_parent, &game, sizeof game);) {
        const std::string line = PLAY_RUN_GAME(options, first_seed, game) + '\n';
        if (!WRITE_ALL(to_parent, line.data(), line.size())) _exit(1);
    }
    // The game's exit chain belongs to the parent; a worker leaves without it.
    _exit(0);
}

// The pipes are closed before the wait: a worker waiting for a number then sees the end of its
// stream and leaves, so waitpid can return even without the signal. Entries still at -1 are passed
// over, which lets a half-started pool be ended too.
void END_WORKERS(std::vector<WORKER>& workers, bool kill_them) {
    for (WORKER& w : workers) {
        if (w.TO >= 0) close(w.TO);
        if (w.FROM >= 0) close(w.FROM);
        w.TO = w.FROM = -1;
        if (w.PID > 0) {
            if (kill_them) kill(w.PID, SIGTERM);
            int status;
            while (waitpid(w.PID, &status, 0) < 0 && errno == EINTR) {
            }
            w.PID = -1;
        }
    }
}

}  // namespace

int AVAILABLE_CORES() {
    cpu_set_t set;
    // The affinity mask may hold fewer cores than the machine has; the count of online cores is
    // only the fallback.
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

bool PLAY_GAMES(const LAB_OPTIONS& options, uint32_t first_seed, const std::vector<int64_t>& games, int jobs,
                const std::function<void(int64_t game, const std::string& line)>& sink, std::string& error) {
    // Workers beyond the number of games would have nothing to do: 8 jobs for 3 games become 3. An
    // empty list gives 0 jobs, takes the path below and succeeds without playing.
    if (jobs > static_cast<int>(games.size())) jobs = static_cast<int>(games.size());
    if (jobs <= 1) {
        for (int64_t game : games) {
            if (LAB_STOP) break;
            sink(game, PLAY_RUN_GAME(options, first_seed, game));
        }
        return true;
    }

    std::fflush(nullptr);  // nothing buffered may be written twice by the workers
    std::vector<WORKER> workers(static_cast<size_t>(jobs));
    for (size_t i = 0; i < workers.size(); ++i) {
        // pipe puts the read end in [0] and the write end in [1]: the worker reads down[0] and
        // writes up[1], the parent keeps the other two.
        int down[2], up[2];
        if (pipe(down) != 0) {
            error = "cannot start the workers";
            END_WORKERS(workers, true);
            return false;
        }
        if (pipe(up) != 0) {
            close(down[0]);
            close(down[1]);
            error = "cannot start the workers";
            END_WORKERS(workers, true);
            return false;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            // Only its own two ends: a worker holding another's pipe would keep it open.
            for (size_t k = 0; k < i; ++k) {
                close(workers[k].TO);
                close(workers[k].FROM);
            }
            close(down[1]);
            close(up[0]);
            WORKER_BODY(options, first_seed, down[0], up[1]);
        }
        // The parent must let go of the worker's ends: while it held up[1] itself, up[0] would not
        // show the end of the stream after the worker has gone.
        close(down[0]);
        close(up[1]);
        if (pid < 0) {
            close(down[1]);
            close(up[0]);
            error = "cannot start the workers";
            END_WORKERS(workers, true);
            return false;
        }
        workers[i].PID = pid;
        workers[i].TO = down[1];
        workers[i].FROM = up[0];
    }

    // A worker that has gone cannot take the game, and the write must not end this process.
    auto old_pipe = std::signal(SIGPIPE, SIG_IGN);
    size_t next = 0;
    bool failed = false;
    // Gives an idle worker the next game, or closes its pipe when none is left or a stop was asked
    // for. BUSY must be false on entry. A failed write ends the whole pool, not just this worker.
    auto hand_out = [&](WORKER& w) {
        if (!LAB_STOP && next < games.size()) {
            w.GAME = games[next++];
            w.BUSY = WRITE_ALL(w.TO, &w.GAME, sizeof w.GAME);
            if (!w.BUSY) failed = true;
        }
        if (!w.BUSY && w.TO >= 0) {
            close(w.TO);  // no more games: the worker ends
            w.TO = -1;
        }
    };
    for (WORKER& w : workers) hand_out(w);

    // Runs until every FROM is closed, not just until the last game is handed out: a worker whose
    // TO was closed exits, its stream ends, and it drops out of the poll list.
    while (!failed) {
        std::vector<pollfd> fds;
        std::vector<WORKER*> owners;
        for (WORKER& w : workers)
            if (w.FROM >= 0) {
                fds.push_back({w.FROM, POLLIN, 0});
                owners.push_back(&w);
            }
        if (fds.empty()) break;
        if (LAB_STOP)
            for (WORKER& w : workers)
                if (!w.BUSY && w.TO >= 0) {
                    close(w.TO);
                    w.TO = -1;
                }
        const int ready = poll(fds.data(), fds.size(), -1);
        if (ready < 0) {
            // A handled signal breaks off poll with EINTR; that is no failure, and the next pass
            // builds the list anew.
            if (errno == EINTR) continue;
            failed = true;
            break;
        }
        for (size_t i = 0; i < fds.size() && !failed; ++i) {
            // A worker that has ended can show up as a hang-up without data, so any event leads to
            // the read, which tells the cases apart.
            if (fds[i].revents == 0) continue;
            WORKER& w = *owners[i];
            char buffer[65536];
            const ssize_t n = read(w.FROM, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                close(w.FROM);
                w.FROM = -1;
                // The end of the stream is expected from an idle worker whose TO was closed; from
                // a busy one it means that its game is lost.
                if (w.BUSY) {
                    error = "the worker playing game " + std::to_string(w.GAME) + " ended without its result";
                    failed = true;
                }
                continue;
            }
            w.PENDING.append(buffer, static_cast<size_t>(n));
            // A read may bring half a line or more than one. With ab, a line feed and cd pending,
            // ab is taken and cd stays for the next read.
            for (size_t end; (end = w.PENDING.find('\n')) != std::string::npos;) {
                const std::string line = w.PENDING.substr(0, end);
                w.PENDING.erase(0, end + 1);
                if (!w.BUSY) {
                    error = "a worker sent a result it was not asked for";
                    failed = true;
                    break;
                }
                // The order matters. BUSY is cleared first, or hand_out would leave the pipe of a
                // worker without a further game open and the loop would never end. The sink comes
                // before hand_out, which overwrites GAME.
                w.BUSY = false;
                sink(w.GAME, line);
                hand_out(w);
            }
        }
    }
    // Without a failure the streams have all ended and this only collects the workers; after one,
    // others may still be in mid-game and are sent SIGTERM.
    END_WORKERS(workers, failed);
    std::signal(SIGPIPE, old_pipe);
    if (failed && error.empty()) error = "lost touch with the workers";
    return !failed;
}

namespace {

// Rounds to the nearest second and leaves out the hours when there are none: 75.6 becomes 1:16,
// 3725 becomes 1:02:05.
std::string CLOCK_TEXT(double seconds) {
    const long s = static_cast<long>(seconds + 0.5);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

// The one updating line on stderr: games done of the total, rate, time left.
class PROGRESS_LINE {
public:
    PROGRESS_LINE(bool on, int64_t total) : on_(on), total_(total), start_(std::chrono::steady_clock::now()) {}
    void UPDATE(int64_t done, bool last = false) {
        if (!on_) return;
        const auto now = std::chrono::steady_clock::now();
        // At most five updates a second, but the first, with nothing done, and the last are shown
        // regardless.
        if (!last && done != 0 && now - shown_ < std::chrono::milliseconds(200)) return;
        shown_ = now;
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0.0;
        // Takes the rest to go at the average rate so far: 50 of 200 games in 10 s are 5 a second,
        // so 0:30 is left. Before the first result there is no rate to go by.
        const std::string left = rate > 0 ? CLOCK_TEXT(static_cast<double>(total_ - done) / rate) : "?";
        // The carriage return starts the same line over, and the trailing spaces cover the end of
        // a slightly longer text before it.
        std::fprintf(stderr, "\r%lld/%lld games  %.1f games/s  %s left   ", static_cast<long long>(done),
                     static_cast<long long>(total_), rate, left.c_str());
        if (last) std::fputc('\n', stderr);
        std::fflush(stderr);
    }

private:
    bool on_;
    int64_t total_;
    std::chrono::steady_clock::time_point start_, shown_{};
};

// Opening at the end makes tellg the file's size. An empty or unreadable file counts as ended, so
// no blank line is put at its head.
bool ENDS_WITH_LINE_END(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() == 0) return true;
    in.seekg(-1, std::ios::end);
    char c = 0;
    in.get(c);
    return c == '\n';
}

}  // namespace

int RUN_PLAY(PLAY_PLAN plan) {
    std::string error;
    // Must come first: it settles WIN in this function's own copy of the plan, and OPTIONS_JSON
    // below is taken from the settled options.
    if (!PREPARE_LAB_WORLD(plan.OPTIONS, error)) {
        SAY(error);
        return 2;
    }
    if (plan.GAMES < 1) {
        SAY("--games takes a number of at least 1");
        return 2;
    }
    if (const std::string bad = CHECK_DESIGN(plan.OPTIONS); !bad.empty()) {
        SAY(bad);
        return 2;
    }
    if (plan.GAMES % SEATINGS(plan.OPTIONS) != 0) {
        SAY("--design " + plan.OPTIONS.DESIGN + " plays each seed " + std::to_string(SEATINGS(plan.OPTIONS)) +
            " times: --games takes a multiple of " + std::to_string(SEATINGS(plan.OPTIONS)));
        return 2;
    }
    // Checks FIRST_SEED plus the number of distinct seeds less 1, in 64 bits so that the sum
    // cannot wrap. With 4 seatings, 400 games from seed 1 give 1 + 100 - 1 = 100.
    if (static_cast<uint64_t>(plan.FIRST_SEED) + static_cast<uint64_t>(plan.GAMES / SEATINGS(plan.OPTIONS)) - 1 >
        UINT32_MAX) {
        SAY("the seeds of the games run past 4294967295; lower --first-seed or --games");
        return 2;
    }
    if (plan.SHARDS < 1 || plan.SHARD < 1 || plan.SHARD > plan.SHARDS) {
        SAY("--shard takes K/N with 1 <= K <= N");
        return 2;
    }
    if (plan.JOBS < 0) {
        SAY("--jobs takes a number of at least 1 (0 for every core)");
        return 2;
    }
    if (plan.RESUME && plan.OUT.empty()) {
        SAY("--resume needs --out FILE");
        return 2;
    }
    if (!plan.TRACE.empty() && plan.GAMES != 1) {
        SAY("--trace follows a single game: use it with --games 1");
        return 2;
    }
    const int jobs = plan.JOBS > 0 ? plan.JOBS : AVAILABLE_CORES();
    const std::string options_json = OPTIONS_JSON(plan.OPTIONS);

    // What an earlier run left: its games are not played again.
    std::map<int64_t, std::string> kept;
    std::error_code ec;
    const bool out_exists = !plan.OUT.empty() && std::filesystem::exists(plan.OUT, ec);
    // Without this refusal the fopen below, in mode "w", would empty the earlier results.
    if (out_exists && !plan.RESUME) {
        SAY(plan.OUT + " exists; add --resume to complete it, or choose another file");
        return 2;
    }
    if (out_exists) {
        std::vector<LAB_RECORD> records;
        std::vector<int64_t> numbers;
        std::vector<RESULTS_FILE_PROBLEM> problems;
        if (!std::filesystem::is_regular_file(plan.OUT, ec) || !READ_RESULTS_FILE(plan.OUT, records, numbers, problems)) {
            SAY("cannot read " + plan.OUT);
            return 1;
        }
        for (const RESULTS_FILE_PROBLEM& p : problems)
            SAY(p.FILE + " line " + std::to_string(p.LINE) + ": damaged result (" + p.REASON +
                "), skipped; its game is played again");
        for (size_t i = 0; i < records.size(); ++i) {
            const LAB_RESULT& r = records[i].RESULT;
            const LAB_GAME_SETUP setup = GAME_SETUP(plan.OPTIONS, plan.FIRST_SEED, r.GAME);
            // One mismatch refuses the whole file before anything is written to it, or two
            // different runs would be mixed. The seed and rotation to expect are worked out anew
            // from the game number.
            if (records[i].OPTIONS != options_json || r.SEED != setup.SEED || r.ROTATION != setup.ROTATION) {
                SAY(plan.OUT + " line " + std::to_string(numbers[i]) +
                    ": a game played with other options or seeds than this run's; resume it with its own");
                return 2;
            }
            // emplace keeps the first line when a game occurs twice in the file.
            kept.emplace(r.GAME, records[i].LINE);
        }
    }

    std::vector<int64_t> games;
    // Shard K of N takes every Nth game from K - 1 on: shard 2 of 3 with 8 games takes 1, 4 and 7.
    // The list comes out ascending, which the sink relies on for its order.
    for (int64_t g = plan.SHARD - 1; g < plan.GAMES; g += plan.SHARDS)
        if (!kept.contains(g)) games.push_back(g);

    std::FILE* out = stdout;
    if (!plan.OUT.empty()) {
        out = std::fopen(plan.OUT.c_str(), out_exists ? "a" : "w");
        if (out == nullptr) {
            SAY("cannot write " + plan.OUT);
            return 1;
        }
        // A line cut short by an abrupt end is not joined to the next result.
        if (out_exists && !ENDS_WITH_LINE_END(plan.OUT)) std::fputc('\n', out);
    }
    if (!plan.TRACE.empty() && !TRACE_OPEN(plan.TRACE)) {
        SAY("cannot write the trace file " + plan.TRACE);
        if (out != stdout) std::fclose(out);
        return 1;
    }

    // Results are written in game order: one that ends early waits for those before it.
    std::map<int64_t, std::string> waiting;
    std::map<int64_t, std::string> played;
    // An index into games, not a game number: the entries before it have been passed to
    // write_line.
    size_t written = 0;
    bool write_failed = false;
    auto write_line = [&](const std::string& line) {
        // Flushing line by line lets the results survive an abrupt end of this process. A failure
        // is only noted here and reported once the games are over.
        if (std::fputs(line.c_str(), out) < 0 || std::fputc('\n', out) == EOF || std::fflush(out) != 0)
            write_failed = true;
    };
    PROGRESS_LINE progress(plan.PROGRESS, static_cast<int64_t>(games.size()));
    progress.UPDATE(0);
    size_t played_count = 0;
    const auto sink = [&](int64_t game, const std::string& line) {
        waiting.emplace(game, line);
        ++played_count;
        // Only a resume rewrites the file at the end, and needs the lines again.
        if (out_exists) played.emplace(game, line);
        while (written < games.size() && waiting.contains(games[written])) {
            write_line(waiting[games[written]]);
            waiting.erase(games[written]);
            ++written;
        }
        progress.UPDATE(static_cast<int64_t>(played_count));
    };
    const auto start = std::chrono::steady_clock::now();
    // A trace sets the job count to 1, which plays the game in this process, the one that opened
    // the trace file.
    const bool ok = PLAY_GAMES(plan.OPTIONS, plan.FIRST_SEED, games, plan.TRACE.empty() ? jobs : 1, sink, error);
    TRACE_CLOSE();
    // Stopped or failed: what did end is kept all the same, in game order.
    for (const auto& [game, line] : waiting) write_line(line);
    progress.UPDATE(static_cast<int64_t>(played_count), true);
    if (out != stdout && std::fclose(out) != 0) write_failed = true;
    if (write_failed) {
        SAY("cannot write the results to " + (plan.OUT.empty() ? std::string("standard output") : plan.OUT));
        return 1;
    }
    if (!ok) {
        SAY(error);
        return 1;
    }
    // With ok true, a shortfall can only come from LAB_STOP. A stop during the last game leaves
    // none unplayed, so the run still counts as complete.
    const bool stopped = played_count < games.size();

    // A completed resume leaves the file as one uninterrupted run would have.
    if (out_exists && !stopped) {
        for (auto& [game, line] : played) kept.emplace(game, line);
        // The ordered copy is written beside the file and renamed over it only when whole, so a
        // failed write leaves the complete, unsorted results in place.
        const std::string temp = plan.OUT + ".sorting";
        std::FILE* sorted = std::fopen(temp.c_str(), "w");
        bool good = sorted != nullptr;
        for (const auto& [game, line] : kept)
            if (good) good = std::fputs(line.c_str(), sorted) >= 0 && std::fputc('\n', sorted) != EOF;
        if (sorted != nullptr && std::fclose(sorted) != 0) good = false;
        if (good) std::filesystem::rename(temp, plan.OUT, ec);
        if (!good || ec) {
            std::filesystem::remove(temp, ec);
            SAY("the results in " + plan.OUT + " are complete but could not be put in game order");
            return 1;
        }
    }
    if (stopped) {
        SAY("stopped after " + std::to_string(played_count) + " of " + std::to_string(games.size()) +
            " games; --resume plays the rest");
        // 130 is 128 plus 2, the number of SIGINT, as shells report a program ended by an
        // interrupt.
        return 130;
    }
    if (plan.PROGRESS) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        char text[128];
        std::snprintf(text, sizeof text, "%zu games in %.1f s", played_count, seconds);
        SAY(text);
    }
    return 0;
}
