#pragma once
// Alert boxes. The constructor shows the box at once through the presenter the application
// shell installs; until one is installed an alert shows nothing.

class TAlert {
public:
    // Kinds of box.
    enum : int { kOKAlert = 666 };

    TAlert(const char* text, int severity, int kind, int wrap);
    // The text of a string resource.
    TAlert(unsigned id, int severity, int kind, int wrap);
};

typedef void (*TAlertPresenter)(const char* text, int severity, int kind, int wrap);
// Null puts back the default, which shows nothing.
void SetAlertPresenter(TAlertPresenter presenter);
