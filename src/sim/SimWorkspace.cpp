#include "sim/SimWorkspace.h"

namespace kivrel {

bool SimWorkspace::openFile(const std::string& path) {
    opened_.push_back(path);
    if (trace_) trace_->add("open " + path);
    if (onOpenFile_) onOpenFile_(path);
    return true;
}

bool SimWorkspace::openURL(const std::string& url) {
    opened_.push_back(url);
    if (trace_) trace_->add("open " + url);
    return true;
}

}  // namespace kivrel
