// The model host of a Vellis build, made from local files: "make" lays the catalogue's model files
// out as the host serves them, with a manifest of their SHA-256 digests signed by the publisher's
// key, and prints the public key a build must trust; "serve" serves that folder on 127.0.0.1.

#include "FolderServer.h"
#include "HostFolder.h"
#include "SigningKey.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>
#include <exception>

namespace {

using namespace vellis::modelhost;

int make(const QString& modelsFolder, const QString& servedFolder, const QString& keyPath) {
    if (isInside(keyPath, servedFolder))
        throw std::runtime_error("the signing key must stay outside the folder that is served");
    const SigningKey key = SigningKey::loadOrCreate(keyPath);
    const HostFolderReport report = makeHostFolder(modelsFolder, servedFolder, key);

    QTextStream out(stdout);
    if (key.wasCreated()) out << "Made a signing key at " << keyPath << " (keep it private).\n";
    for (const QString& name : report.ignored)
        out << "Ignored " << name << ": the model catalogue does not name it.\n";
    for (const QString& name : report.copied)
        out << "Copied " << name << " (another file system, so no link).\n";
    out << "Signed " << report.served.join(QStringLiteral(", ")) << " into "
        << QDir(servedFolder).absoluteFilePath(QStringLiteral("models")) << ".\n";
    out << "Build against this host with:\n";
    out << "VELLIS_MODEL_SIGNING_PUBLIC_KEY=" << key.publicKeyBase64() << "\n";
    return 0;
}

int serve(QCoreApplication& app, const QString& servedFolder, quint16 port) {
    if (!QDir(servedFolder).exists(QStringLiteral("models/manifest.json")))
        throw std::runtime_error("the folder holds no models/manifest.json: make it first");
    FolderServer server(servedFolder);
    const quint16 listening = server.listen(port);
    if (listening == 0) throw std::runtime_error("cannot listen on 127.0.0.1");
    QTextStream out(stdout);
    out << "Serving http://127.0.0.1:" << listening << "\n";
    out.flush();
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Makes and serves a Vellis model host from local model files.\n\n"
                       "  make <models-folder> <host-folder>   lay out, hash and sign the catalogue's files\n"
                       "  serve <host-folder>                  serve them on 127.0.0.1"));
    parser.addHelpOption();
    const QCommandLineOption keyOption(QStringLiteral("key"),
                                       QStringLiteral("The signing key file (made when missing)."),
                                       QStringLiteral("file"), defaultSigningKeyPath());
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("The port to serve on (0: any free one)."),
                                        QStringLiteral("port"), QStringLiteral("8080"));
    parser.addOption(keyOption);
    parser.addOption(portOption);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("make or serve"));
    parser.process(app);

    const QStringList arguments = parser.positionalArguments();
    const QString command = arguments.value(0);
    try {
        if (command == QLatin1String("make") && arguments.size() == 3)
            return make(arguments[1], arguments[2], parser.value(keyOption));
        if (command == QLatin1String("serve") && arguments.size() == 2) {
            bool isNumber = false;
            const uint port = parser.value(portOption).toUInt(&isNumber);
            if (!isNumber || port > 65535) throw std::runtime_error("the port is a number from 0 to 65535");
            return serve(app, arguments[1], static_cast<quint16>(port));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "model-host: %s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "%s\n", qPrintable(parser.helpText()));
    return 2;
}
