#!/usr/bin/python3
"""A Modbus TCP server for the tests, on pymodbus.

Usage: modbus_server.py PORT|SERIAL-PATH [--silent] [--refuse TABLE:ADDRESS ...] [--set TABLE:ADDRESS:HEX,HEX,...]

Tables h, i, c, d (holding, input, coil, discrete) hold 1000 zeros from address 0, then what --set
gives. A read that covers a refused address gets the exception "illegal data address". Every read
is told on stdout as "R TABLE ADDRESS COUNT"; "ready" once listening. A line "TABLE ADDRESS HEX ..."
on stdin sets registers and is answered "set". --silent accepts connections and never answers.
A path instead of a port serves RTU on that serial line (a pseudo-terminal) at 19200 8N1: a pseudo-terminal takes no parity.
"""
import asyncio
import sys
import threading

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.framer.rtu_framer import ModbusRtuFramer
from pymodbus.server import StartAsyncSerialServer, StartAsyncTcpServer

TABLES = {1: "c", 2: "d", 3: "h", 4: "i", 5: "c", 6: "h", 15: "c", 16: "h"}


class CountingContext(ModbusSlaveContext):
    def __init__(self, refused, **kwargs):
        super().__init__(zero_mode=True, **kwargs)
        self.refused = refused

    def validate(self, fc_as_hex, address, count=1):
        table = TABLES.get(fc_as_hex, "?")
        print(f"R {table} {address} {count}", flush=True)
        if any(t == table and address <= a < address + count for t, a in self.refused):
            return False
        return super().validate(fc_as_hex, address, count)


def parse_args(argv):
    port, silent, refused, values = argv[0], False, [], []
    rest = argv[1:]
    while rest:
        flag = rest.pop(0)
        if flag == "--silent":
            silent = True
        elif flag == "--refuse":
            table, address = rest.pop(0).split(":")
            refused.append((table, int(address)))
        elif flag == "--set":
            table, address, words = rest.pop(0).split(":")
            values.append((table, int(address), [int(w, 16) for w in words.split(",")]))
    return port, silent, refused, values


def read_stdin(context):
    for line in sys.stdin:
        parts = line.split()
        if len(parts) >= 3:
            context.store[parts[0]].setValues(int(parts[1]), [int(w, 16) for w in parts[2:]])
            print("set", flush=True)


async def silent_server(port):
    async def hold(reader, writer):
        while await reader.read(4096):
            pass
        writer.close()

    server = await asyncio.start_server(hold, "127.0.0.1", port)
    print("ready", flush=True)
    async with server:
        await server.serve_forever()


async def main():
    port, silent, refused, values = parse_args(sys.argv[1:])
    if silent:
        await silent_server(int(port))
        return
    blocks = {t: ModbusSequentialDataBlock(0, [0] * 1000) for t in "dcih"}
    slave = CountingContext(refused, di=blocks["d"], co=blocks["c"], ir=blocks["i"], hr=blocks["h"])
    for table, address, words in values:
        slave.store[table].setValues(address, words)
    threading.Thread(target=read_stdin, args=(slave,), daemon=True).start()
    if not port.isdigit():
        server = await StartAsyncSerialServer(
            context=ModbusServerContext(slaves=slave, single=True),
            framer=ModbusRtuFramer,
            port=port,
            baudrate=19200,
            parity="N",
            bytesize=8,
            stopbits=1,
            defer_start=True,
        )
        await server.start()
        print("ready", flush=True)
        await asyncio.Event().wait()
        return
    port = int(port)
    server = await StartAsyncTcpServer(
        context=ModbusServerContext(slaves=slave, single=True),
        address=("127.0.0.1", port),
        defer_start=True,
        allow_reuse_address=True,
    )
    serving = asyncio.create_task(server.serve_forever())
    await server.serving
    print("ready", flush=True)
    await serving


asyncio.run(main())
