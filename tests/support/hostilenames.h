#pragma once

#include <QByteArray>
#include <QList>

// File names that would run `touch TARGET` if any shell on their way read
// them as anything but one word. TARGET holds no '/' (a name cannot): a word
// such as "pwned", made in the shell's folder, or "$VAR", a variable that
// names the marker file.
struct HostileName
{
    const char *row;
    QByteArray name;
};

inline QList<HostileName> HostileNames(const QByteArray &target)
{
    const QByteArray touch = "touch " + target;
    return {
        {"spaces", "a log  file.log"},
        {"single quote", "it's.log"},
        {"quote breakout", "x'; " + touch + "; echo '"},
        {"double quotes", "say \"hi\" $(" + touch + ")"},
        {"command substitution", "$(" + touch + ").log"},
        {"backticks", "`" + touch + "`.log"},
        {"semicolons", "a;" + touch + ";b"},
        {"newlines", "a\n" + touch + "\n"},
        {"newline at the end", "log\n"},
        {"leading dash", "-n 1"},
        {"backslash before a quote", "a\\'; " + touch + "; '\\"},
        {"printf directives", "%s%n%%\\c.log"},
        {"glob and tilde", "*~$HOME"},
        {"not UTF-8", "\xff\xfe.log"},
    };
}
