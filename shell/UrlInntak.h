#pragma once
// Intake of programme addresses: the clipboard, the first command-line
// argument and links dropped on the window all pass GyldigUrl.

#include <QString>
#include <optional>

namespace vmt {

class Vindu;

// True when url is a supported programme address and this copy now holds its
// named lock (or already has it in the URL field). An SVT address without
// "?type=embed" gets it appended, so url may come back changed.
bool GyldigUrl(Vindu& v, QString& url);

// Appends "?type=embed" to an SVT address that lacks it; true when changed.
bool ReparerSvtAdresse(QString& url);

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
