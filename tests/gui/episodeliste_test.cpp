// The episode list on the offscreen platform: headings, boxes, the choice
// buttons per season and for all, and the episodes handed to the queue.

#include "shell/vindu/Episodeliste.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace vmt;

namespace {

// Two seasons with four episodes in all: A2 is unavailable, season 2 has no title of its own, and
// B1 has no episode number but a date.
Katalog LagKatalog() {
    Katalog k;
    k.tittel = QStringLiteral("Serien");
    k.ok = true;
    KatalogSesong s1;
    s1.nummer = 1;
    s1.tittel = QStringLiteral("Sesong 1");
    // The sixth value is a length in seconds: 1740 / 60 gives "29 min" in the box text. The
    // seventh is availability, and A2's false gives the disabled "ikke tilgjengelig" box.
    s1.episoder = {{"A1", "Én", "", 1, "", 1740, true, "http://h/program/A1", ""},
                   {"A2", "To", "", 2, "", 0, false, "http://h/program/A2", ""},
                   {"A3", "Tre", "", 3, "", 0, true, "http://h/program/A3", ""}};
    KatalogSesong s2;
    s2.nummer = 2;
    // Episode number 0 with a date: both the box text and the queue name show the date where a
    // number would stand.
    s2.episoder = {{"B1", "Fire", "", 0, "2024-01-02", 600, true, "http://h/program/B1", ""}};
    k.sesonger = {s1, s2};
    return k;
}

// The queue names of the chosen episodes, in the order valgte() gives them.
QStringList Navn(const QVector<KoEpisode>& ko) {
    QStringList ut;
    for (const KoEpisode& e : ko)
        ut << e.navn;
    return ut;
}

} // namespace

class EpisodelisteTest : public QObject {
    Q_OBJECT
  private slots:
    void visningOgValg() {
        Episodeliste liste(LagKatalog(), nullptr);
        liste.show();
        const QVector<QCheckBox*>& bokser = liste.bokser();
        // One box per episode across both seasons, 3 + 1.
        QCOMPARE(bokser.size(), 4);
        QCOMPARE(bokser[0]->text(), QStringLiteral("Én, episode 1, 29 min"));
        QCOMPARE(bokser[1]->text(), QStringLiteral("To, episode 2, ikke tilgjengelig"));
        QCOMPARE(bokser[3]->text(), QStringLiteral("Fire, 2024-01-02, 10 min"));
        QVERIFY(!bokser[1]->isEnabled());
        QVERIFY(!bokser[1]->isChecked());
        QStringList overskrifter;
        for (QLabel* l : liste.findChildren<QLabel*>())
            overskrifter << l->text();
        QVERIFY(overskrifter.contains(QStringLiteral("<b>Sesong 1</b>")));
        // Season 2 gets its heading although its catalogue entry sets no title.
        QVERIFY(overskrifter.contains(QStringLiteral("<b>Sesong 2</b>")));
        // Every available episode is checked to begin with.
        QCOMPARE(Navn(liste.valgte()),
                 QStringList({"Serien - sesong 1, episode 01 - Én", "Serien - sesong 1, episode 03 - Tre",
                              "Serien - sesong 2, 2024-01-02 - Fire"}));

        // Everything is cleared first, so each per-season button below is checked on its own
        // effect.
        liste.findChild<QPushButton*>(QStringLiteral("AlleVelgIngen"))->click();
        QVERIFY(liste.valgte().isEmpty());
        liste.findChild<QPushButton*>(QStringLiteral("Sesong2VelgAlle"))->click();
        QCOMPARE(Navn(liste.valgte()), QStringList({"Serien - sesong 2, 2024-01-02 - Fire"}));
        // Choosing all of season 1 adds A1 and A3 to B1, which gives three, while the disabled A2
        // stays unchecked.
        liste.findChild<QPushButton*>(QStringLiteral("Sesong1VelgAlle"))->click();
        QVERIFY(!bokser[1]->isChecked()); // the unavailable one stays out
        QCOMPARE(liste.valgte().size(), 3);
        liste.findChild<QPushButton*>(QStringLiteral("Sesong1VelgIngen"))->click();
        // Clearing season 1 leaves only B1 from season 2.
        QCOMPARE(liste.valgte().size(), 1);
        QVERIFY(liste.findChild<QPushButton*>(QStringLiteral("LastNedValgte")));
    }
};

// Builds the application and runs each private slot as a test.
QTEST_MAIN(EpisodelisteTest)
#include "episodeliste_test.moc"
