/*
 * Checks a user name and password against a PAM service without a terminal. CheckPamLogon refuses
 * empty input, then starts a PAM transaction whose conversation callback answers the modules'
 * prompts from a Credentials struct instead of asking anyone. Authentication comes first and the
 * account check follows if it succeeded; the handle is ended on both outcomes, and the password
 * copy held in the struct is overwritten before returning.
 */
#include "platform/pamlogon.h"

#include <security/pam_appl.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Credentials {
    std::string user;
    std::string password;
};

// PAM frees the replies with free(), so they are made with malloc/strdup.
int conversation(int count, const struct pam_message** messages, struct pam_response** replies,
                 void* data)
{
    if (count <= 0 || count > PAM_MAX_NUM_MSG || !messages || !replies || !data)
        return PAM_CONV_ERR;
    const auto* credentials = static_cast<const Credentials*>(data);
    // calloc leaves resp null and resp_retcode 0, which is the finished reply for messages that
    // want no text, and lets the clean-up loops tell filled entries from empty ones.
    auto* answer = static_cast<pam_response*>(std::calloc(size_t(count), sizeof(pam_response)));
    if (!answer)
        return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        const char* text = nullptr;
        switch (messages[i]->msg_style) {
        case PAM_PROMPT_ECHO_OFF: // the password prompt
            text = credentials->password.c_str();
            break;
        case PAM_PROMPT_ECHO_ON: // a module asking for the user name again
            text = credentials->user.c_str();
            break;
        case PAM_ERROR_MSG:
        case PAM_TEXT_INFO:
            break; // nobody to show it to; no reply wanted
        default:
            // On an error PAM takes over no replies, so the ones already made, 0 to i - 1, are
            // wiped and freed here.
            for (int j = 0; j < i; ++j) {
                if (answer[j].resp) {
                    explicit_bzero(answer[j].resp, std::strlen(answer[j].resp));
                    std::free(answer[j].resp);
                }
            }
            std::free(answer);
            return PAM_CONV_ERR;
        }
        if (text) {
            answer[i].resp = strdup(text);
            if (!answer[i].resp) {
                for (int j = 0; j < i; ++j) {
                    if (answer[j].resp) {
                        explicit_bzero(answer[j].resp, std::strlen(answer[j].resp));
                        std::free(answer[j].resp);
                    }
                }
                std::free(answer);
                return PAM_BUF_ERR;
            }
        }
    }
    *replies = answer;
    return PAM_SUCCESS;
}

} // namespace

namespace Platform {

bool CheckPamLogon(const QString& service, const QString& user, const QString& password,
                   QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (user.isEmpty())
        return fail(QStringLiteral("No user name given"));
    if (password.isEmpty())
        return fail(QStringLiteral("No password given"));
    if (service.isEmpty())
        return fail(QStringLiteral("No PAM service given"));

    // PAM keeps the pointer to this struct for its callbacks, so it must stay alive until pam_end.
    Credentials credentials { user.toStdString(), password.toStdString() };
    const std::string serviceName = service.toStdString();
    const pam_conv conv { &conversation, &credentials };

    pam_handle_t* handle = nullptr;
    int rc = pam_start(serviceName.c_str(), credentials.user.c_str(), &conv, &handle);
    if (rc != PAM_SUCCESS) {
        explicit_bzero(credentials.password.data(), credentials.password.size());
        return fail(QStringLiteral("PAM could not start: %1").arg(QString::fromLocal8Bit(pam_strerror(handle, rc))));
    }
    rc = pam_authenticate(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    // A right password is not enough: this asks whether the account may be used now, for instance
    // that it has not expired.
    if (rc == PAM_SUCCESS)
        rc = pam_acct_mgmt(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    // The text is fetched while the handle is still valid, before pam_end releases it.
    const QString reason = rc == PAM_SUCCESS ? QString() : QString::fromLocal8Bit(pam_strerror(handle, rc));
    pam_end(handle, rc);
    explicit_bzero(credentials.password.data(), credentials.password.size());
    if (rc != PAM_SUCCESS)
        return fail(reason);
    if (error)
        error->clear();
    return true;
}

} // namespace Platform
