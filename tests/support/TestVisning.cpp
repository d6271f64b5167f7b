/*
 * Implements the in-memory view around a real Styring. The constructor makes sure a
 * QCoreApplication exists, builds the orchestrator, and points its tool paths and folders into a
 * private temporary root. The orchestrator then calls back into the view's methods, which only
 * record values in public fields for the tests to read. Each log text is appended, copied to the
 * status line unless it holds "Debug", handed to vedLogg, and followed by one pump of the event
 * loop, so pending work advances between log lines.
 */
#include "TestVisning.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

namespace vmt {

namespace {
// Creates the one QCoreApplication on first use and never deletes it, so it outlives every view.
// argc and argv are static because QCoreApplication keeps referring to them for its whole life.
QCoreApplication& app() {
    static int argc = 1;
    static char navn[] = "vmt-test";
    static char* argv[] = {navn, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    return *QCoreApplication::instance();
}
} // namespace

// The comma expression runs app() before Styring is built. m_styring is declared before the
// reference members, so it exists when they bind. They alias the orchestrator's own settings and
// start-up values, so the assignments below change what the orchestrator itself uses.
TestVisning::TestVisning()
    : m_styring((app(), std::make_unique<Styring>(*this, QStringList(), QString()))),
      ffmpeg(m_styring->oppsett().ffmpeg), mkvpropedit(m_styring->oppsett().mkvpropedit),
      ut(m_styring->oppsett().ut), temp(m_styring->oppsett().temp), args(m_styring->oppstart().argumenter),
      progMappe(m_styring->oppstart().programMappe), kjorAnalyse(m_styring->analyserAdresser) {
    const QString r = rot.path();
    for (const char* d : {"ut", "temp", "prog"})
        QDir(r).mkpath(QString::fromLatin1(d));
    ut = r + QStringLiteral("/ut");
    temp = r + QStringLiteral("/temp");
    progMappe = r + QStringLiteral("/prog");
    ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    mkvpropedit = QStandardPaths::findExecutable(QStringLiteral("mkvpropedit"));
}

TestVisning::~TestVisning() = default;

// kjorAnalyse aliases the orchestrator's flag, so clearing it around this one settAdresse call
// takes the address without a run. The earlier value is restored afterwards, and analyser is not
// counted.
void TestVisning::taAdresse(const QString& url) {
    const bool analyser = kjorAnalyse;
    kjorAnalyse = false;
    styring().settAdresse(url, Kilde::Utklipp);
    kjorAnalyse = analyser;
}

Kjoring TestVisning::kjoring() {
    Kjoring k(*this, oppsett(), program());
    k.ekstraTittel = args.value(1);
    k.kommandolinje = styring().fraKommandolinjen();
    k.tittelFelt = tittelTekst;
    return k;
}

// The orchestrator's current job wins. Without one, a fallback job is made once; it takes the
// title field as its temporary title, sends its progress to visFremdrift, and is returned by every
// later call.
Jobb& TestVisning::jobb() {
    if (Jobb* j = styring().jobber().jobb()) return *j;
    if (!m_jobb) {
        m_jobb = std::make_unique<Jobb>(*this, oppsett());
        m_jobb->tempTittel = tittelTekst;
        m_jobb->vedFremdrift = [this](const Fremdrift& f) { visFremdrift(f); };
    }
    return *m_jobb;
}

void tikkVakt(TestVisning& v) {
    if (v.styring().jobber().kjorer())
        v.styring().jobber().tikkVakt();
    else
        v.jobb().tikk();
}

// The text is in the log before vedLogg sees it, and vedLogg runs before pump, so a hook can
// change a setting before queued events act. visLogg is ignored.
void TestVisning::LoggLinje(const QString& tekst, bool) {
    logg << tekst;
    if (!tekst.contains(QLatin1String("Debug"))) statuslinje = tekst;
    if (vedLogg) vedLogg(tekst);
    pump();
}

void TestVisning::pump() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Entering LasterNed locks settings, URL and title and starts timer2. Leaving it for any phase
// unlocks them and the stream choice and stops timer2. For example, LasterNed then Ledig with a
// non-empty list leaves every control enabled and opptatt false.
void TestVisning::settFase(Fase f) {
    const Fase forrige = fase;
    fase = f;
    const bool ledig = f == Fase::Ledig;
    opptatt = !ledig;
    timer1 = ledig;
    slippmal = ledig;
    startErAktiv = ledig;
    if (!ledig) stromvalgErAktiv = false;
    if (f == Fase::LasterNed) {
        oppsettAktiv = urlErAktiv = tittelErAktiv = false;
        timer2 = true;
    } else if (forrige == Fase::LasterNed) {
        oppsettAktiv = urlErAktiv = tittelErAktiv = stromvalgErAktiv = true;
        timer2 = false;
    }
    if (ledig && !strommer.isEmpty()) stromvalgErAktiv = true;
}

void TestVisning::visProgram(const QString& tittel, const QStringList& tekster, int valg) {
    tittelTekst = tittel;
    strommer = tekster;
    valgt = tekster.isEmpty() ? -1 : valg;
    if (!tekster.isEmpty()) stromvalgErAktiv = true;
}

// prosenter grows only when the share differs from its last entry: updates 0, 0, 5, 5, 10 record
// 0, 5, 10, while vedFremdrift sees all five.
void TestVisning::visFremdrift(const Fremdrift& f) {
    fremdriftSynlig = f.synlig;
    fremdriftPos = f.posisjon;
    fremdriftMaks = f.maks;
    fremdriftHint = f.hint;
    label1 = f.tekst;
    label1Synlig = f.tekstSynlig;
    if (prosenter.isEmpty() || prosenter.last() != f.prosent) prosenter << f.prosent;
    if (vedFremdrift) vedFremdrift(f);
}

void TestVisning::visKoPlass(int episode, int antall) {
    koEpisode = episode;
    koAntall = antall;
}

void TestVisning::visFerdigFil(const QString& fil, bool iFilbehandler) {
    if (iFilbehandler) vist << fil;
    varslet << fil;
}

void TestVisning::visKoSlutt(const QString& oppsummering, const QString& sisteFil, bool iFilbehandler) {
    statuslinje = oppsummering;
    koSlutt << oppsummering;
    if (iFilbehandler && !sisteFil.isEmpty()) vist << sisteFil;
}

// Equal text returns at once, as a text field raises no change event. analyser counts only
// non-empty text while the field is enabled, but any other change, even to empty, reaches
// settAdresse. urlTekst changes only when the orchestrator calls visAdresse.
void TestVisning::settUrl(const QString& url) {
    if (url == urlTekst) return; // no change, no change event
    if (!url.isEmpty() && urlErAktiv) ++analyser;
    styring().settAdresse(url, Kilde::Utklipp);
}

QStringList TestVisning::sammenlignbarLogg() const {
    static const QRegularExpression klokke(
        QStringLiteral("Temp-VmtStr-\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.\\d{3}-"));
    QStringList ut;
    for (QString l : logg)
        ut << l.replace(rot.path(), QStringLiteral("<rot>"))
                  .replace(klokke, QStringLiteral("Temp-VmtStr-<tid>-"));
    return ut;
}

bool TestVisning::loggHar(const QString& bit) const {
    for (const QString& l : logg)
        if (l.contains(bit)) return true;
    return false;
}

} // namespace vmt
