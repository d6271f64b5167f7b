#pragma once
// A lock named after a text (a programme address) that is visible to every
// running copy of the program and that the system releases when the holding
// process ends. Stands in for a named system mutex: an advisory flock on a
// lock file in the runtime folder, named by a hash of the text.

#include <QString>
#include <memory>

namespace vmt {

class NavneLaas {
  public:
    enum class Utfall { Tatt, FinnesAllerede, Feilet };

    // Names longer than this cannot be locked (the limit of named objects).
    static constexpr int MaksNavnLengde = 260;

    // Tries to take the lock of navn. The object keeps its file open in every
    // outcome but Feilet, like a handle that stays until the next try.
    static std::unique_ptr<NavneLaas> opprett(const QString& navn, Utfall& utfall);
    // The lock of one kind of thing (slag: "utfil", "segmentmappe", "fulgt")
    // named by a text of any length (a path, an address).
    static std::unique_ptr<NavneLaas> opprettFor(const QString& slag, const QString& tekst, Utfall& utfall);
    ~NavneLaas();

    NavneLaas(const NavneLaas&) = delete;
    NavneLaas& operator=(const NavneLaas&) = delete;

    // Notes in the lock file that the holder has just written the final file
    // for this name, for a copy that takes the lock next.
    void skrivFerdig(const QString& sluttfil);
    // The final file a holder noted within the last innenMs milliseconds;
    // empty when none.
    QString nyligFerdig(qint64 innenMs) const;

    // Folder of the lock files ($XDG_RUNTIME_DIR, else the temporary folder).
    static QString mappe();
    // The lock file that stands for navn.
    static QString filFor(const QString& navn);

  private:
    explicit NavneLaas(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

} // namespace vmt
