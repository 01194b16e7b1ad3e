// Drives the development service's hub with the official SignalR client:
// a bad token is refused, JoinChannel and Ping complete, and a message sent
// over REST arrives as NewMessage. Prints one line per step; exits non-zero
// on the first failure.
import * as signalR from "@microsoft/signalr";

const [origin, token, channelId] = process.argv.slice(2);
const hubUrl = `${origin}/hubs/chat`;

function connection(accessToken) {
  return new signalR.HubConnectionBuilder()
    .withUrl(hubUrl, { accessTokenFactory: () => accessToken, transport: signalR.HttpTransportType.WebSockets })
    .configureLogging(signalR.LogLevel.None)
    .build();
}

function timeout(ms, what) {
  return new Promise((_, reject) => setTimeout(() => reject(new Error(`timed out: ${what}`)), ms));
}

try {
  const forged = connection("not-a-token");
  try {
    await forged.start();
    throw new Error("a bad token was accepted");
  } catch (error) {
    if (!String(error).includes("401")) throw error;
  }
  console.log("refused");

  const hub = connection(token);
  const received = new Promise((resolve) => hub.on("NewMessage", (message) => resolve(message)));
  await hub.start();
  console.log("connected");
  await hub.invoke("JoinChannel", channelId);
  console.log("joined");

  const response = await fetch(`${origin}/api/channels/${channelId}/messages`, {
    method: "POST",
    headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
    body: JSON.stringify({ content: "hello from signalr", replyToMessageId: null, attachments: [] }),
  });
  const sent = await response.json();
  const message = await Promise.race([received, timeout(10000, "NewMessage")]);
  if (message.id !== sent.id || message.channelId !== channelId) throw new Error("wrong NewMessage payload");
  console.log(`received ${message.id}`);

  await Promise.race([hub.invoke("Ping"), timeout(10000, "Ping")]);
  console.log("ping");
  let failed = false;
  try {
    await hub.invoke("JoinServer", "00000000-0000-0000-0000-000000000000");
  } catch {
    failed = true;
  }
  if (!failed) throw new Error("joining a foreign server succeeded");
  console.log("foreign-refused");
  await hub.stop();
  console.log("done");
  process.exit(0);
} catch (error) {
  console.log(`error ${error && error.message ? error.message : error}`);
  process.exit(1);
}
