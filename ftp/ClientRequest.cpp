/*
 * Turns a site entry into a request value and copies such a value into the client's public
 * properties.
 */
#include "ftp/ClientRequest.h"

#include "common/core/HostPort.h"
#include "ftpclient/TFtpClient.h"

ClientRequest ClientRequest::toSite(const QString &siteEntry) {
    const SiteEntryParts site = splitSiteEntry(siteEntry);
    ClientRequest request;
    request.host = site.host;
    request.directory = site.directory;
    return request;
}

// Every field is written, defaults included, so nothing from an earlier request stays set.
void applyRequest(TFtpClient &client, const ClientRequest &request) {
    client.HostName = request.host;
    client.HostDirName = request.directory;
    client.HostFileName = request.file;
    client.LocalFileName = request.localFile;
    client.LocalFileHandle = request.descriptor;
    client.ByteLimit = request.byteLimit;
    client.RestartAt = request.restartAt;
}
