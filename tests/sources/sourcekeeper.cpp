// Runs one command as a document window's source would, then waits to be
// killed: sourcekeeper SPOOLFOLDER COMMAND.
#include "sources/processsource.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    CProcessSource source({QByteArrayLiteral("/bin/sh"), QByteArrayLiteral("-c"), QByteArray(argv[2])}, false,
                          false, 1 << 20, CBytePath::FromBytes(argv[1]), CSourceWords());
    source.Begin();
    std::printf("%lld\n", static_cast<long long>(source.ProcessId()));
    std::fflush(stdout);
    return app.exec();
}
