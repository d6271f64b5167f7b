#pragma once
// Media discovery for the other services: the asset stage of Aftenposten
// web-TV and VGTV, and the page steps that search any page for an HLS or HDS
// address (SVT Play, SVT Flow, Öppet arkiv and older pages).

#include <QByteArray>
#include <QString>

namespace vmt {

struct Kjoring;

// True for an Aftenposten web-TV or a VGTV address.
bool ErAssetAdresse(const QString& adresse);
// Fetches the asset document, which replaces the page text, and takes the
// media address and the working title from it.
void AssetSteg(Kjoring& k);
// The HLS attribute, the SVT playlist search and the HDS address.
void SideSteg(Kjoring& k);
// The media address SideSteg leaves for the page at adresse.
QByteArray MedieLenkeEtterSiden(const QString& adresse, const Kjoring& k);
// An asset title made fit for a file name: entities repaired, ":", "\"",
// "?" and "|" replaced, blanks collapsed; "/" stays.
QString AssettittelForFil(const QByteArray& tittel);

} // namespace vmt
