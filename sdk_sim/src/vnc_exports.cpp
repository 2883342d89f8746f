// The VideoNetClient SDK's functions over the simulated network.
#include "VideoNetClient.h"

#include <string>

#include "simulator.h"

using sdksim::Simulator;

namespace {

Simulator& sim() { return Simulator::get(); }

std::string handleText(int64_t handle) { return std::to_string(handle); }

}  // namespace

extern "C" {

int VideoNetClient_Start(void) {
    return sim().call("VideoNetClient_Start", "", [](std::string&) { return sim().vnc.start(); });
}

int VideoNetClient_Stop(void) {
    return sim().call("VideoNetClient_Stop", "", [](std::string&) {
        if (sdksim::callbackOwner() == &sim().vnc)
            return static_cast<int>(VNC_ERR_IN_CALLBACK);
        sim().probe.stop();
        return sim().vnc.stop();
    });
}

int VideoNetClient_UserLogin(const VideoNetLoginInfo* info, int* huser) {
    std::string args = "null";
    if (info)
        args = sdksim::fieldText(info->address) + ":" + std::to_string(info->port) +
               " user=" + sdksim::fieldText(info->user);
    return sim().call("VideoNetClient_UserLogin", args, [&](std::string& extra) {
        if (!info || !huser)
            return static_cast<int>(VNC_ERR_ARGUMENT);
        if (!sim().vnc.started())
            return static_cast<int>(VNC_ERR_NOT_STARTED);
        const std::string address = sdksim::fieldText(info->address);
        const std::string user = sdksim::fieldText(info->user);
        const std::string password = sdksim::fieldText(info->password);
        auto recorder = sim().network.findByAddress(address, info->port);
        if (!recorder)
            return static_cast<int>(VNC_ERR_NO_DEVICE);
        if (user != recorder->user || password != recorder->password)
            return static_cast<int>(VNC_ERR_LOGIN);
        int rc = sim().vnc.login(recorder, huser);
        if (rc == VNC_OK)
            extra = " huser=" + std::to_string(*huser);
        return rc;
    });
}

int VideoNetClient_RealStreamConnect(int64_t* stream, int huser, const StreamConnectInfo* info) {
    std::string args = "huser=" + std::to_string(huser);
    if (info)
        args += " channel=" + std::to_string(info->channel) + " type=" + std::to_string(info->stream_type);
    return sim().call("VideoNetClient_RealStreamConnect", args, [&](std::string& extra) {
        if (!stream || !info)
            return static_cast<int>(VNC_ERR_ARGUMENT);
        int rc = sim().vnc.connect(stream, huser, info->channel, info->stream_type);
        if (rc == VNC_OK)
            extra = " stream=" + handleText(*stream);
        return rc;
    });
}

int VideoNetClient_StreamMediaCB(int64_t stream, VideoNetFrameCallback callback, void* user) {
    return sim().call("VideoNetClient_StreamMediaCB", handleText(stream), [&](std::string&) {
        if (!callback)
            return static_cast<int>(VNC_ERR_ARGUMENT);
        return sim().vnc.setCallback(stream, callback, nullptr, user, false);
    });
}

int VideoNetClient_HistoryStreamCB(int64_t stream, VideoNetFrameCallback callback, void* user) {
    return sim().call("VideoNetClient_HistoryStreamCB", handleText(stream), [&](std::string&) {
        if (!callback)
            return static_cast<int>(VNC_ERR_ARGUMENT);
        return sim().vnc.setCallback(stream, callback, nullptr, user, true);
    });
}

int VideoNetClient_StreamMediaControl(int64_t stream, int command) {
    return sim().call("VideoNetClient_StreamMediaControl", handleText(stream) + " " + std::to_string(command),
                      [&](std::string&) { return sim().vnc.control(stream, command); });
}

int VideoNetClient_RealStreamDisconnect(int64_t stream) {
    return sim().call("VideoNetClient_RealStreamDisconnect", handleText(stream),
                      [&](std::string&) { return sim().vnc.disconnect(stream); });
}

int VideoNetClient_DeviceProbeStartV2(const VideoNetProbeParams* params, VideoNetProbeCallback callback) {
    std::string args = params ? std::to_string(params->listen_port) + " " + std::to_string(params->reply_port)
                              : std::string("null");
    return sim().call("VideoNetClient_DeviceProbeStartV2", args, [&](std::string&) {
        if (!params || !callback || params->listen_port == 0 || params->reply_port == 0)
            return static_cast<int>(VNC_ERR_ARGUMENT);
        if (!sim().vnc.started())
            return static_cast<int>(VNC_ERR_NOT_STARTED);
        return sim().probe.start(callback);
    });
}

int VideoNetClient_DeviceProbeStopV2(void) {
    return sim().call("VideoNetClient_DeviceProbeStopV2", "", [](std::string&) { return sim().probe.stop(); });
}

}  // extern "C"
