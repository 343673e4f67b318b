#pragma once

#include <QAccessibleWidget>

class QComboBox;

namespace kivrel {

/// A pop-up as assistive technology meets it: named by its label (its accessible name),
/// its value the item it shows, its list of items as its one child, opened by its
/// actions. Qt names a combo box on Linux by its current item, so that a screen reader
/// says "the first selected window, combo box" without saying what is chosen.
class AccessibleComboBox : public QAccessibleWidget {
public:
    explicit AccessibleComboBox(QComboBox* box);

    /// Makes every combo box with an accessible name of its own meet assistive technology
    /// through this class (once per process).
    static void install();

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    QComboBox* box() const;
};

}  // namespace kivrel
