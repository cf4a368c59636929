/*
 * Records each folder request and answers from the queue, or cancels once it is empty, on a later
 * event-loop turn.
 */
#include "Fakes.h"

#include <QCoreApplication>
#include <QTimer>

void FakeFolderPicker::pickFolder(const Request& request, Completion completion) {
    requests.append(request);
    const std::optional<QString> answer = answers.isEmpty() ? std::nullopt : answers.takeFirst();
    QTimer::singleShot(0, QCoreApplication::instance(), [completion, answer] { completion(answer); });
}
