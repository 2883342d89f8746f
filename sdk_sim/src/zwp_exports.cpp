// The ZWP2PVNClient SDK's functions over the simulated network.
#include "ZWP2PVNClient.h"

#include <cstring>
#include <string>

#include "p2p_services.h"
#include "simulator.h"

using sdksim::Simulator;

namespace {

Simulator& sim() { return Simulator::get(); }

std::string handleText(int64_t handle) { return std::to_string(handle); }

}  // namespace

extern "C" {

int ZWP2PVNClient_Start(const ZWP2PStartParams* params) {
    return sim().call("ZWP2PVNClient_Start", params ? "" : "null", [&](std::string&) {
        if (!params)
            return static_cast<int>(ZWP_ERR_ARGUMENT);
        return sim().p2p.start();
    });
}

int ZWP2PVNClient_Stop(void) {
    return sim().call("ZWP2PVNClient_Stop", "", [](std::string&) { return sim().p2p.stop(); });
}

int ZWP2PVNClient_SetAttribute(int huser, const char* attribute) {
    // Only the name is logged: a value may be a key or a password.
    std::string name = attribute ? std::string(attribute, std::strcspn(attribute, "=")) : "null";
    return sim().call("ZWP2PVNClient_SetAttribute", std::to_string(huser) + " " + name, [&](std::string&) {
        if (!attribute)
            return static_cast<int>(ZWP_ERR_ARGUMENT);
        auto login = sim().p2p.findLogin(huser);
        if (!login)
            return static_cast<int>(ZWP_ERR_HANDLE);
        return sdksim::setAttribute(*login, attribute);
    });
}

int ZWP2PVNClient_UserLogin(const ZWP2PLoginInfo* info, int* huser) {
    std::string args = info ? sdksim::fieldText(info->device_id) + " user=" + sdksim::fieldText(info->user)
                            : std::string("null");
    return sim().call("ZWP2PVNClient_UserLogin", args, [&](std::string& extra) {
        if (!info || !huser)
            return static_cast<int>(ZWP_ERR_ARGUMENT);
        if (!sim().p2p.started())
            return static_cast<int>(ZWP_ERR_NOT_STARTED);
        auto recorder = sim().network.findById(sdksim::fieldText(info->device_id));
        if (!recorder)
            return static_cast<int>(ZWP_ERR_NO_DEVICE);
        if (sdksim::fieldText(info->user) != recorder->user ||
            sdksim::fieldText(info->password) != recorder->password)
            return static_cast<int>(ZWP_ERR_LOGIN);
        int rc = sim().p2p.login(recorder, huser);
        if (rc == ZWP_OK)
            extra = " huser=" + std::to_string(*huser);
        return rc;
    });
}

int ZWP2PVNClient_TransferCGICommand(int huser, const char* command, int length, const char** reply,
                                     int* reply_length) {
    std::string text = command && length > 0 ? std::string(command, strnlen(command, static_cast<size_t>(length)))
                                              : std::string();
    return sim().call("ZWP2PVNClient_TransferCGICommand", std::to_string(huser) + " \"" + text + "\"",
                      [&](std::string&) {
                          if (!command || length < 0 || !reply || !reply_length)
                              return static_cast<int>(ZWP_ERR_ARGUMENT);
                          auto login = sim().p2p.findLogin(huser);
                          if (!login)
                              return static_cast<int>(ZWP_ERR_HANDLE);
                          return sdksim::cgiCommand(*login, text, reply, reply_length);
                      });
}

int ZWP2PVNClient_GetDeviceVideoQulityBlock(int huser, int channel, ZWP2PVideoQualityBlock* block) {
    return sim().call("ZWP2PVNClient_GetDeviceVideoQulityBlock", std::to_string(huser) + " " + std::to_string(channel),
                      [&](std::string&) {
                          if (!block)
                              return static_cast<int>(ZWP_ERR_ARGUMENT);
                          auto login = sim().p2p.findLogin(huser);
                          if (!login)
                              return static_cast<int>(ZWP_ERR_HANDLE);
                          return sdksim::getQuality(*login, channel, block);
                      });
}

int ZWP2PVNClient_SetDeviceVideoQulityBlock(int huser, int channel, const ZWP2PVideoQualityBlock* block) {
    return sim().call("ZWP2PVNClient_SetDeviceVideoQulityBlock", std::to_string(huser) + " " + std::to_string(channel),
                      [&](std::string&) {
                          if (!block)
                              return static_cast<int>(ZWP_ERR_ARGUMENT);
                          auto login = sim().p2p.findLogin(huser);
                          if (!login)
                              return static_cast<int>(ZWP_ERR_HANDLE);
                          return sdksim::setQuality(*login, channel, *block);
                      });
}

int ZWP2PVNClient_RealStreamConnect(int64_t* stream, int huser, const P2PConnectInfo* info) {
    std::string args = "huser=" + std::to_string(huser);
    if (info)
        args += " channel=" + std::to_string(info->channel) + " type=" + std::to_string(info->stream_type);
    return sim().call("ZWP2PVNClient_RealStreamConnect", args, [&](std::string& extra) {
        if (!stream || !info)
            return static_cast<int>(ZWP_ERR_ARGUMENT);
        int rc = sim().p2p.connect(stream, huser, info->channel, info->stream_type);
        if (rc == ZWP_OK)
            extra = " stream=" + handleText(*stream);
        return rc;
    });
}

int ZWP2PVNClient_StreamMediaCB(int64_t stream, P2PFrameCallback callback, void* user) {
    return sim().call("ZWP2PVNClient_StreamMediaCB", handleText(stream), [&](std::string&) {
        if (!callback)
            return static_cast<int>(ZWP_ERR_ARGUMENT);
        return sim().p2p.setCallback(stream, nullptr, callback, user, false);
    });
}

int ZWP2PVNClient_HistoryStreamCB(int64_t stream, P2PFrameCallback callback, void* user) {
    return sim().call("ZWP2PVNClient_HistoryStreamCB", handleText(stream), [&](std::string&) {
        if (!callback)
            return static_cast<int>(ZWP_ERR_ARGUMENT);
        return sim().p2p.setCallback(stream, nullptr, callback, user, true);
    });
}

int ZWP2PVNClient_StreamMediaControl(int64_t stream, int command) {
    return sim().call("ZWP2PVNClient_StreamMediaControl", handleText(stream) + " " + std::to_string(command),
                      [&](std::string&) { return sim().p2p.control(stream, command); });
}

int ZWP2PVNClient_RealStreamDisconnect(int64_t stream) {
    return sim().call("ZWP2PVNClient_RealStreamDisconnect", handleText(stream),
                      [&](std::string&) { return sim().p2p.disconnect(stream); });
}

}  // extern "C"
