#pragma once
// The next occurrence of one marker in one document, for readers that walk
// the document from front to back: a search that found nothing, or found a
// place still ahead, is not repeated. Each marker costs one pass over the
// document in all, however many times it is asked for.

#include <QByteArrayView>

namespace vmt {

class Soker {
  public:
    Soker(QByteArrayView tekst, QByteArrayView merke) : m_tekst(tekst), m_merke(merke) {}

    // The first occurrence at or after fra, -1 when there is none.
    qsizetype neste(qsizetype fra) {
        if (fra >= m_fra && (m_funnet < 0 || m_funnet >= fra)) {
            if (m_funnet >= 0 || m_sokt) return m_funnet;
        }
        m_fra = fra;
        m_funnet = m_tekst.indexOf(m_merke, fra);
        m_sokt = true;
        return m_funnet;
    }

  private:
    QByteArrayView m_tekst, m_merke;
    qsizetype m_fra = 0, m_funnet = -1;
    bool m_sokt = false;
};

} // namespace vmt
