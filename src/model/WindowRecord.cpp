/*
 * Turns one window record into a dictionary value, building the rectangle first as a nested
 * dictionary of reals and then placing it beside the other entries under the shared key names.
 */
#include "model/WindowRecord.h"

namespace kivrel {

Value WindowRecord::toValue() const {
    Value rect = Value::dictionary({
        {"x", Value::real(windowRect.x)},
        {"y", Value::real(windowRect.y)},
        {"width", Value::real(windowRect.width)},
        {"height", Value::real(windowRect.height)},
    });
    return Value::dictionary({
        {kAppNameKey, Value::string(appName)},
        {kWindowPID, Value::integer(windowPID)},
        {kWindowName, Value::string(windowName)},
        {kWindowRect, rect},
        {kWindowID, Value::integer(windowID)},
        {kWindowLevelKey, Value::integer(windowLevel)},
        {kWindowOrderKey, Value::integer(windowOrder)},
    });
}

}  // namespace kivrel
