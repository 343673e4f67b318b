/*
 * Probes an address in modal mode, then hands it to the workspace.
 */
#include "model/WebPage.h"

#include "platform/RunLoop.h"
#include "platform/WebProbe.h"
#include "platform/Workspace.h"

namespace kivrel {

bool WebPage::openIfItAnswers(const std::string& url, RunLoop& runLoop, WebProbe& web,
                              Workspace& workspace) {
    bool answers = false;
    {
        // The inner scope ends modal mode before the page is opened.
        ModalMode modal(runLoop);
        answers = !url.empty() && web.httpIsValid(url);
    }
    if (answers) workspace.openURL(url);
    return answers;
}

}  // namespace kivrel
