#pragma once
// The host addresses of the outside services, in one place. Built-in defaults;
// the environment variable VMT_STRIMHENT_ENDEPUNKTER may name an INI file whose
// section [Endepunkter] replaces them key by key.

#include <QString>

namespace vmt {

class Rapport;

struct Endepunkter {
    QString ProgramApi;     // "https://" + host, no trailing "/", no "psapi-"
    QString ProgramApiAlt1; // contains "psapi-"
    QString ProgramApiAlt2; // contains "psapi-"
    QString TvWeb;          // "https://" + host
    QString Domene;         // the broadcaster's main domain
    QString BarneDomene;    // the children's-channel domain
    QString SvtPlay;        // web host names
    QString SvtFlow;
    QString OppetArkiv;
    QString Aftenposten;
    QString Vgtv;
    QString VideoApi;    // video platform API host, reached as "http://" + host
    QString SvtVideoApi; // "https://" + host of SVT's video API, no trailing "/"
    QString VgtvTv;      // VGTV's current web host
    QString VmtSok;      // "https://" + host of the broadcaster's web search, no trailing "/"
};

// The values in force (read once, on first use).
const Endepunkter& endepunkter();
// Reads the defaults and the override file again (tests change the variable).
void lesEndepunkterPaNytt();
// Logs the refused values; with debug also the values in force.
void loggEndepunkter(Rapport& r, bool debug);

} // namespace vmt
