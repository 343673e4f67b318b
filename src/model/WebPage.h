#pragma once

#include <string>

namespace kivrel {

class RunLoop;
class WebProbe;
class Workspace;

/// A web page the user asked for (feedback, the product page, a link in the help):
/// opened in the browser only when it answers.
class WebPage {
public:
    /// Asks for the page in the run loop's modal mode, so that keys and timed calls
    /// wait meanwhile, and opens it when it answers. False for an empty address or a
    /// page that does not answer: the caller says so.
    static bool openIfItAnswers(const std::string& url, RunLoop& runLoop, WebProbe& web,
                                Workspace& workspace);
};

}  // namespace kivrel
