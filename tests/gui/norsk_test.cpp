// Qt's own texts in the window are Norwegian: the buttons of the close
// question, the fields' context menu and Qt's own folder dialog.

#include "shell/vindu/Oversettelser.h"
#include "shell/vindu/TForm1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace vmt;

namespace {

QStringList tekster(const QList<QAbstractButton*>& knapper) {
    QStringList ut;
    for (const QAbstractButton* k : knapper)
        ut << k->text().remove(QLatin1Char('&'));
    return ut;
}

// Runs gjor on the first message box shown, at the next turn of the event
// loop it runs in, so that a modal question can be read and answered.
class VedMeldingsboks : public QObject {
  public:
    explicit VedMeldingsboks(std::function<void(QMessageBox*)> gjor) : m_gjor(std::move(gjor)) {
        qApp->installEventFilter(this);
    }
    bool vist = false;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* boks = qobject_cast<QMessageBox*>(o);
        if (boks && e->type() == QEvent::Show && !vist) {
            vist = true;
            QTimer::singleShot(0, boks, [this, boks] { m_gjor(boks); });
        }
        return QObject::eventFilter(o, e);
    }

  private:
    std::function<void(QMessageBox*)> m_gjor;
};

} // namespace

class NorskTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> rot;
    QString katalog;

  private slots:
    void initTestCase() {
        rot = std::make_unique<QTemporaryDir>();
        qputenv("HOME", rot->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (rot->path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", rot->path().toUtf8());
        katalog = LastNorskeOversettelser();
        QVERIFY2(!katalog.isEmpty(), "Qt sine norske oversettelser mangler (qt6-translations-l10n)");
    }

    // The question before a running job is stopped: "Ja" and "Nei", and the
    // answer "Nei" keeps the window.
    void lukkeSporsmaletErNorsk() {
        TForm1 w({});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList knapper;
        VedMeldingsboks svar([&](QMessageBox* boks) {
            knapper = tekster(boks->buttons());
            boks->button(QMessageBox::No)->click();
        });
        QVERIFY(w.bekreftLukkingUnderJobb);
        QCOMPARE(w.bekreftLukkingUnderJobb(), false);
        QVERIFY(svar.vist);
        knapper.sort();
        QCOMPARE(knapper, (QStringList{QStringLiteral("Ja"), QStringLiteral("Nei")}));
    }

    // The address field's context menu: Norwegian, no English entry left.
    void feltenesMenyErNorsk() {
        TForm1 w({});
        auto* felt = w.findChild<QLineEdit*>(QStringLiteral("LabeledEditFfmpeg"));
        QVERIFY(felt);
        felt->setText(QStringLiteral("/usr/bin/ffmpeg"));
        const std::unique_ptr<QMenu> meny(felt->createStandardContextMenu());
        QStringList valg;
        for (const QAction* a : meny->actions())
            if (!a->isSeparator())
                valg << a->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
        for (const QString bokmal :
             {QStringLiteral("Angre"), QStringLiteral("Gjør om"), QStringLiteral("Klipp ut"),
              QStringLiteral("Kopier"), QStringLiteral("Lim inn"), QStringLiteral("Slett"),
              QStringLiteral("Merk alt")})
            QVERIFY2(valg.contains(bokmal),
                     qPrintable(bokmal + QStringLiteral(": ") + valg.join(QStringLiteral(", "))));
        // Neither English nor Nynorsk.
        for (const char* annen :
             {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All", "Angra", "Gjer om"})
            QVERIFY2(!valg.contains(QLatin1String(annen)), annen);
    }

    // Qt's own folder dialog, where the desktop offers none: its labels and
    // buttons Norwegian, "Velg" as the window asks.
    void qtSinMappedialogErNorsk() {
        TForm1 w({});
        const auto d = TForm1::lagMappedialog(&w, QStringLiteral("Velg ut-katalog"), QDir::tempPath());
        d->setOption(QFileDialog::DontUseNativeDialog, true);
        auto* blikk = d->findChild<QLabel*>(QStringLiteral("lookInLabel"));
        QVERIFY(blikk);
        QCOMPARE(blikk->text(), QStringLiteral("Se i:"));
        // The detail view's columns, in Bokmål (Nynorsk: "Namn", "Storleik").
        auto* modell = d->findChild<QFileSystemModel*>();
        QVERIFY(modell);
        QCOMPARE(modell->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Navn"));
        QCOMPARE(modell->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Størrelse"));
        auto* type = d->findChild<QLabel*>(QStringLiteral("fileTypeLabel"));
        QVERIFY(type);
        QVERIFY2(!type->text().startsWith(QLatin1String("Files of type")), qPrintable(type->text()));
        auto* boks = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QVERIFY(boks);
        const QStringList knapper = tekster(boks->buttons());
        QVERIFY2(knapper.contains(QStringLiteral("Velg")), qPrintable(knapper.join(QStringLiteral(", "))));
        QVERIFY2(knapper.contains(QStringLiteral("Avbryt")), qPrintable(knapper.join(QStringLiteral(", "))));
    }
};

int main(int argc, char** argv) {
    // As a Norwegian desktop starts the program; the catalogue is loaded
    // whatever the language, see initTestCase.
    qputenv("LANG", "nb_NO.UTF-8");
    qunsetenv("LC_ALL");
    qunsetenv("LANGUAGE");
    QApplication app(argc, argv);
    NorskTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "norsk_test.moc"
