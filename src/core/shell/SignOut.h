#pragma once
#include <QCoro/QCoroTask>
#include <QPointer>

#include "shell/DialogHost.h"
#include <optional>

class AuthProvider;
class Navigator;
class SaleQueue;

// Every way out of a session ends here: the session is dropped (on this machine even when the
// backend's logout fails: the sign-in screen follows whatever it said) and the sign-in screen
// replaces every page.
QCoro::Task<void> signOut(QPointer<AuthProvider> auth, QPointer<Navigator> navigator);

// The question to ask before signing out while sales wait on this machine for the backend;
// none when nothing waits. The sales stay for the next sign-in of the same shop.
std::optional<DialogHost::Question> waitingSalesQuestion(const SaleQueue *queue);
