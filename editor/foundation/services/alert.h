#pragma once
// Alert boxes. The constructor shows the box at once through the presenter the application
// shell installs and keeps the answer; until one is installed an alert shows nothing and
// answers 0.

class TAlert {
public:
    // Kinds of box.
    enum : int { kOKAlert = 666, kOKCancelAlert = 667, kYesNoAlert = 668, kYesNoCancelAlert = 669 };
    // Answers.
    enum : int { kNoAnswer = 0, kOK = 1, kYes = 2, kNo = 3 };

    TAlert(const char* text, int severity, int kind, int wrap);

    int GetAnswer() const { return fAnswer; }

private:
    int fAnswer;
};

// Shows the box and answers the button pressed.
typedef int (*TAlertPresenter)(const char* text, int severity, int kind, int wrap);
// Null puts back the default, which shows nothing.
void SetAlertPresenter(TAlertPresenter presenter);
