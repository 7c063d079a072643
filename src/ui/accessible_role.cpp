#include "accessible_role.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <mutex>

namespace orvanel::ui {
namespace {

// The dynamic property that carries a widget's chosen role.
constexpr char kRoleProperty[] = "orvanelAccessibleRole";

// Qt asks the factories installed last first, so this one is asked before
// the built-in one that would describe the widget generically. It answers
// only for widgets that carry a chosen role.
QAccessibleInterface* RoleFactory(const QString& /*class_name*/,
                                  QObject* object) {
  if (object == nullptr || !object->isWidgetType()) return nullptr;
  const QVariant role = object->property(kRoleProperty);
  if (!role.isValid()) return nullptr;
  return new QAccessibleWidget(static_cast<QWidget*>(object),
                               static_cast<QAccessible::Role>(role.toInt()));
}

}  // namespace

void SetAccessibleRole(QWidget* widget, QAccessible::Role role) {
  static std::once_flag installed;
  std::call_once(installed, [] { QAccessible::installFactory(RoleFactory); });
  widget->setProperty(kRoleProperty, static_cast<int>(role));
}

}  // namespace orvanel::ui
