#pragma once
// The gate ffmpeg's web traffic goes through for a programme that came over
// https: a proxy on the loopback interface (ffmpeg's -http_proxy, which its
// playlist reader hands on to every segment) that opens a tunnel only to a
// host whose certificate the page fetcher trusts, and refuses every plain
// http request, also one a redirect leads to. ffmpeg itself checks only the
// certificate of the address it is given, and follows a redirect from https
// to http.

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
    // "http://127.0.0.1:PORT", for ffmpeg's -http_proxy.
    QString adresse() const;
    // What was refused so far ("http://host/sti", "host:port: reason"), oldest first.
    QStringList avvist() const;

  private:
    struct Indre;
    std::shared_ptr<Indre> d;
};

} // namespace vmt
