/*
 * Converts a window source between its saved text form and a CSourceSpec, and derives the argv
 * that a command or journal source runs. Text that fits none of the forms, or breaks a form's
 * rules, parses to a default CSourceSpec. SourceText writes command options in the order
 * ParseSourceText accepts.
 */
#include "sources/sourcetext.h"

namespace {

const QLatin1String kCommand("command");
const QLatin1String kJournal("journal:");
const QLatin1String kStdin("stdin:");

} // namespace

CSourceSpec ParseSourceText(const QString &text)
{
    CSourceSpec what;
    if (text.startsWith(kCommand)) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return what;
        // Takes the options between the prefix and the first colon: "command+stderr+restart:tail
        // -f x" gives ["", "stderr", "restart"], and "command:ls" gives [""].
        const QStringList options = text.mid(kCommand.size(), colon - kCommand.size()).split(QLatin1Char('+'));
        CSourceSpec command;
        command.kind = CSourceSpec::Kind::Command;
        for (qsizetype i = 0; i < options.size(); ++i) {
            const QString &option = options[i];
            if (i == 0 && option.isEmpty())
                continue; // before the first '+'
            // Each option is allowed once. A repeated or unknown word rejects the whole text, and
            // so does a first item that is not empty, as in "commandx:".
            if (option == QLatin1String("stderr") && !command.bMergeErrors)
                command.bMergeErrors = true;
            else if (option == QLatin1String("restart") && !command.bRestart)
                command.bRestart = true;
            else
                return what;
        }
        // Everything after the first colon, colons included, is the command; a command of only
        // spaces is rejected.
        command.strCommand = text.mid(colon + 1);
        if (command.strCommand.trimmed().isEmpty())
            return what;
        return command;
    }
    if (text.startsWith(kJournal)) {
        what.kind = CSourceSpec::Kind::Journal;
        what.units = text.mid(kJournal.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return what;
    }
    if (text.startsWith(kStdin)) {
        bool ok = false;
        // Only a positive number makes a standard input spec; "stdin:0" or "stdin:x" stays
        // default.
        const int number = text.mid(kStdin.size()).toInt(&ok);
        if (ok && number > 0) {
            what.kind = CSourceSpec::Kind::StandardInput;
            what.nInput = number;
        }
    }
    return what;
}

QString SourceText(const CSourceSpec &what)
{
    switch (what.kind) {
    case CSourceSpec::Kind::File:
        break;
    case CSourceSpec::Kind::StandardInput:
        return kStdin + QString::number(what.nInput);
    case CSourceSpec::Kind::Command: {
        QString text = kCommand;
        if (what.bMergeErrors)
            text += QLatin1String("+stderr");
        if (what.bRestart)
            text += QLatin1String("+restart");
        return text + QLatin1Char(':') + what.strCommand;
    }
    case CSourceSpec::Kind::Journal:
        return kJournal + what.units.join(QLatin1Char(' '));
    }
    return QString();
}

bool IsRestorable(const CSourceSpec &what)
{
    // Standard input cannot be opened again from saved text, unlike every other kind.
    return what.kind != CSourceSpec::Kind::StandardInput;
}

QList<QByteArray> SourceArgv(const CSourceSpec &what)
{
    switch (what.kind) {
    case CSourceSpec::Kind::Command:
        // The command text is run by a shell, so pipes and quoting in it work.
        return {QByteArrayLiteral("/bin/sh"), QByteArrayLiteral("-c"), what.strCommand.toLocal8Bit()};
    case CSourceSpec::Kind::Journal: {
        QList<QByteArray> argv = {QByteArrayLiteral("journalctl"), QByteArrayLiteral("--follow"),
                                  "--lines=" + QByteArray::number(kJournalLines),
                                  QByteArrayLiteral("--output=short-iso")};
        // Each saved unit adds one --unit argument; with no units, no unit filter is passed.
        for (const QString &unit : what.units)
            argv << "--unit=" + unit.toLocal8Bit();
        return argv;
    }
    case CSourceSpec::Kind::File:
    case CSourceSpec::Kind::StandardInput:
        break;
    }
    return {};
}
