#pragma once
#include <QCoro/QCoroTask>
#include <QPointer>

class AuthProvider;
class Navigator;

// Every way out of a session ends here: the session is dropped (on this machine even when the
// backend's logout fails: the sign-in screen follows whatever it said) and the sign-in screen
// replaces every page.
QCoro::Task<void> signOut(QPointer<AuthProvider> auth, QPointer<Navigator> navigator);
