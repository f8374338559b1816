#pragma once

class CFollowerView;
class CSettings;
class QWidget;

// The settings command for the active document window: the settings dialog
// over parent with the view's values (and the program's own two as settings
// hold them). On OK the values are kept in settings and saved (a failure is
// said in a message box) and taken into this view alone: other open views
// keep theirs, views opened later take them. settings may be null (nothing
// kept). Does nothing for a view without a display.
void RunSetupCommand(QWidget *parent, CFollowerView &view, CSettings *settings);
