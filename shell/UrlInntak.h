#pragma once
// Intake of programme addresses: the clipboard, the first command-line
// argument and links dropped on the window all pass GyldigUrl.

#include <QString>
#include <QtGlobal>
#include <optional>

namespace vmt {

class Vindu;

// True when url is a supported programme address and this copy now holds its
// named lock (or already has it in the URL field). An SVT address without
// "?type=embed" gets it appended, so url may come back changed.
bool GyldigUrl(Vindu& v, QString& url);

// How long a final file that another copy wrote for an address counts as
// just saved, for a copy that took the address's lock after it.
inline constexpr qint64 NyligLagretMs = 60000;

// After the lock of url was taken: true when the copy that held it wrote the
// final file moments ago (and the file is there). Says so in the log, marks
// url as done and, for the command-line address, ends with status 0.
bool LagretAvAnnenKopi(Vindu& v, const QString& url);

// Appends "?type=embed" to an SVT address that lacks it; true when changed.
bool ReparerSvtAdresse(QString& url);

// The text, trimmed and repaired as GyldigUrl would, when it is a supported
// programme address; empty otherwise. Takes no lock.
QString StottetAdresse(const QString& tekst);

// The first command-line argument as GyldigUrl would repair it.
QString ReparertArgument(const QString& argument);

// True when the URL field holds the first command-line argument (as the
// intake repaired it): such a run downloads by itself and ends the program.
bool UrlFraKommandolinjen(const Vindu& v);

// State of the URL timer that outlives a tick.
struct UrlTimerTilstand {
    bool argumentTatt = false; // the command-line address has reached the URL field once
};

// One tick of the URL timer. utklipp is the clipboard's text, or nothing when
// the clipboard is empty or holds no text.
void Timer1Timer(Vindu& v, const std::optional<QString>& utklipp, UrlTimerTilstand& t);

// A link dropped on the window.
void DropURLTarget1Drop(Vindu& v, const QString& adresse);

} // namespace vmt
