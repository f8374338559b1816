#pragma once

class QString;
class QWidget;

// What a display asks of the program's windows when the user searches it:
// the text to search for, and the notices a search gives. The display shows
// no dialog of its own; the main window hands one of these to its views.
class CFindPrompt
{
public:
    virtual ~CFindPrompt() = default;
    // Asks for the text to search for, proposing text; true with the text
    // confirmed (empty included) in text, false when the user cancelled and
    // text is left as it was. The display may be gone when this returns.
    virtual bool AskFindText(QWidget *parent, QString &text) = 0;
    // Tells the user text (the search wrapped around, found nothing) and
    // returns once it was acknowledged.
    virtual void ShowFindNotice(QWidget *parent, const QString &text) = 0;
};
