#pragma once
// A named pipe that hands its reader (ffmpeg, given the pipe's name as an
// input) files one after another, as one stream, while they are still being
// made.

#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

namespace vmt {

// Makes the named pipe sti, in place of whatever had the name; empty when
// made, else the system's reason.
QString LagRor(const QString& sti);

// The writing end of a named pipe, for a thread of its own: made, used and
// ended on that thread. A reader that went away makes a write fail; it never
// ends the process.
class Rorinngang {
  public:
    Rorinngang();
    ~Rorinngang(); // closes the pipe: the reader sees the stream's end
    Rorinngang(const Rorinngang&) = delete;
    Rorinngang& operator=(const Rorinngang&) = delete;

    // Opens the pipe sti once a reader has opened it, asking stopp between
    // tries. False when stopped, or when it cannot be opened.
    bool apne(const QString& sti, const std::function<bool()>& stopp);
    // Hands the whole file on into the pipe; false when the file cannot be
    // read or the reader is gone.
    bool skrivFil(const QString& fil);

  private:
    qintptr m_ut = -1;
    std::vector<char> m_buffer;
};

} // namespace vmt
