#pragma once

class AuthClient;

// Holds the hosted backend's client. Brimwell never configures one, so client() stays null and the
// sign-in state stays signed out; only tests hand it a client.
class SupabaseManager {
public:
    AuthClient* client() const { return m_client; }
    void setClient(AuthClient* client) { m_client = client; }

private:
    AuthClient* m_client = nullptr;
};
