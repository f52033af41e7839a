#pragma once
// What the camera and signature-pad interfaces share: loading a plug-in
// library only from a file the plug-in folder holds and nobody else may
// change, with every export it will call found at load, and calling into it
// under a time limit.
//
// A call runs on a worker thread while the caller's thread keeps painting
// (user input is held back meanwhile). A call that is still running when the
// time is up is given up: its thread is left to end on its own, and the
// library, which may still be running code, is never called or unloaded again.
#include <QString>
#include <QStringList>

#include <functional>

class PluginLibrary {
public:
    PluginLibrary() = default;
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Loads the file when PluginFileTrusted allows it and every required
    // export is there; other exports may be missing. False with the reason
    // (nothing stays loaded then).
    bool load(const QString& fileName, const QStringList& required, QString* error);
    bool isLoaded() const { return handle_ != nullptr; }
    // The export's address, null when it is missing or nothing is loaded.
    void* entry(const char* name) const;
    template <typename Fn> Fn entryAs(const char* name) const { return reinterpret_cast<Fn>(entry(name)); }
    // Unloads, unless a call was given up; true when nothing stays loaded.
    bool unload();

    // Runs the work (which calls into the library) within the time limit.
    // False when the library is given up already or the time ran out.
    bool call(const std::function<void()>& work, int timeLimitMs);
    bool givenUp() const { return givenUp_; }
    QString fileName() const { return fileName_; }

private:
    void* handle_ = nullptr;
    QString fileName_;
    bool givenUp_ = false;
};

// Runs the work on a worker thread and waits at most timeLimitMs for it,
// painting meanwhile. False when it did not finish; the work then still runs
// to its end, so everything it touches must outlive the caller (own it).
bool RunWithTimeLimit(std::function<void()> work, int timeLimitMs);

// Cuts a UTF-8 reply at its 0 byte (or the buffer's end) without splitting a character.
QString ReplyText(const char* buffer, int size);
// A reply whose text before the first ":" is "error", ignoring case.
bool IsPluginErrorReply(const QString& reply);
