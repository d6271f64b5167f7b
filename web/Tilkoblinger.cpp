#include "web/Tilkoblinger.h"

#include <mutex>

namespace vmt {

namespace {

class Deling {
  public:
    Deling() : m_handtak(curl_share_init()) {
        if (!m_handtak) return;
        curl_share_setopt(m_handtak, CURLSHOPT_LOCKFUNC, laas);
        curl_share_setopt(m_handtak, CURLSHOPT_UNLOCKFUNC, lasOpp);
        curl_share_setopt(m_handtak, CURLSHOPT_USERDATA, this);
        for (curl_lock_data d : {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION})
            curl_share_setopt(m_handtak, CURLSHOPT_SHARE, d);
    }
    CURLSH* handtak() const { return m_handtak; }

  private:
    // One lock per kind of shared data, as libcurl asks for them.
    static void laas(CURL*, curl_lock_data d, curl_lock_access, void* bruker) {
        static_cast<Deling*>(bruker)->m_laaser[indeks(d)].lock();
    }
    static void lasOpp(CURL*, curl_lock_data d, void* bruker) {
        static_cast<Deling*>(bruker)->m_laaser[indeks(d)].unlock();
    }
    static int indeks(curl_lock_data d) { return d >= 0 && d < CURL_LOCK_DATA_LAST ? int(d) : 0; }

    CURLSH* m_handtak;
    std::mutex m_laaser[CURL_LOCK_DATA_LAST];
};

} // namespace

CURLSH* DelteTilkoblinger() {
    // Never destroyed: the open connections close with the process, and no
    // exit handler can find libcurl or the TLS library already torn down.
    static Deling* const deling = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return new Deling;
    }();
    return deling->handtak();
}

} // namespace vmt
