#pragma once
// The gate ffmpeg's web traffic goes through for a programme that came over
// https: a proxy on the loopback interface (ffmpeg's -http_proxy, which its
// playlist reader hands on to every segment) that opens a tunnel only to a
// host whose certificate the page fetcher trusts, and refuses every plain
// http request, also one a redirect leads to. ffmpeg itself checks only the
// certificate of the address it is given, and follows a redirect from https
// to http.
//
// The gate serves its job only: a request must carry the job's secret (the
// user and password of the proxy address, which only the job's ffmpeg is
// given), or it is answered "407" and is no concern of the job; a tunnel goes
// only to the hosts the job allowed. What another local process asks never
// ends the job.

#include <QString>
#include <QStringList>

#include <memory>

namespace vmt {

class Nettvakt {
  public:
    Nettvakt();
    ~Nettvakt(); // closes every tunnel; waits for none of them
    Nettvakt(const Nettvakt&) = delete;
    Nettvakt& operator=(const Nettvakt&) = delete;

    // False when no port could be opened.
    bool startet() const;
    // "http://vmt:SECRET@127.0.0.1:PORT", ffmpeg's http_proxy: the secret
    // for the job's ffmpeg alone (given in its environment, not on its
    // command line, which every local user can read).
    QString adresse() const;
    // Lets the job's ffmpeg tunnel to the host and port of the address.
    void tillat(const QString& adresse);
    // What was refused so far ("http://host/sti", "host:port: reason"), oldest first.
    QStringList avvist() const;

  private:
    struct Indre;
    std::shared_ptr<Indre> d;
};

} // namespace vmt
