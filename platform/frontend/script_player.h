#pragma once
// A script played into the machine at the program's input reads: the headless
// backend plays one, and the window plays one when it replays a journal. The
// program reads the script (platform/headless/) and hands it to the backend,
// which knows it only by this.

#include <optional>

// What a backend asks of a script at each input read.
class SCRIPT_PLAYER {
public:
    virtual ~SCRIPT_PLAYER() = default;
    // Called at every input read (`wait`: a blocking read that found no key):
    // delivers what is due. True when the script is used up and the program
    // waits for input.
    virtual bool PLAY(bool wait) = 0;
    // Every line has been played out.
    virtual bool FINISHED() const = 0;
    // The script is a journal (its first line says so).
    virtual bool IS_JOURNAL() const = 0;
    // Whether the recorded session played with the mouse (its use-mouse line).
    virtual std::optional<bool> USE_MOUSE() const = 0;
    // Whether the recorded session played in comfort mode (its comfort line).
    virtual std::optional<bool> COMFORT() const = 0;
    // The players a `challengers` line names (bit p for player p), if it has one.
    virtual std::optional<uint16_t> CHALLENGERS() const = 0;
};
