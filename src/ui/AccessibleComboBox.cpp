/*
 * Wraps labelled, non-editable combo boxes for assistive technology and answers from the live
 * widget, keeping no state of its own. Once installed, the factory picks the boxes that qualify;
 * Qt caches the interface, so the label must be set before the first query.
 */
#include "ui/AccessibleComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace kivrel {

namespace {

// Qt calls this with each class name up the object's hierarchy, so subclasses of QComboBox match
// by their base's name. Null leaves the object to other factories.
QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (className != QLatin1String("QComboBox")) return nullptr;
    auto* box = qobject_cast<QComboBox*>(object);
    if (!box || box->accessibleName().isEmpty() || box->isEditable()) return nullptr;
    return new AccessibleComboBox(box);
}

}  // namespace

AccessibleComboBox::AccessibleComboBox(QComboBox* box)
    : QAccessibleWidget(box, QAccessible::ComboBox) {}

void AccessibleComboBox::install() {
    // The static's initialiser runs once, so repeated calls do not register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

QComboBox* AccessibleComboBox::box() const {
    return static_cast<QComboBox*>(widget());
}

QString AccessibleComboBox::text(QAccessible::Text t) const {
    switch (t) {
        case QAccessible::Name:
            return box()->accessibleName();
        case QAccessible::Value:
            return box()->currentText();
        default:
            return QAccessibleWidget::text(t);
    }
}

QAccessible::State AccessibleComboBox::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = box()->view()->isVisible();
    s.collapsed = !s.expanded;
    return s;
}

int AccessibleComboBox::childCount() const {
    return 1;
}

QAccessibleInterface* AccessibleComboBox::child(int index) const {
    return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
}

int AccessibleComboBox::indexOfChild(const QAccessibleInterface* child) const {
    // The inverse of child(): the view is 0, and null or another object gives -1.
    return child && child->object() == box()->view() ? 0 : -1;
}

QStringList AccessibleComboBox::actionNames() const {
    // Both names added here open the list in doAction(); the inherited ones go to the base class.
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
}

void AccessibleComboBox::doAction(const QString& actionName) {
    if (actionName == showMenuAction() || actionName == pressAction()) {
        box()->showPopup();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

}  // namespace kivrel
