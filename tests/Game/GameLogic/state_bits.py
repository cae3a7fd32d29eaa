"""The bit reader the independent decoders of the state updates share: the
stream's own order (least significant bit of each byte first), read with
bitarray, nothing of the server's code."""

from bitarray import bitarray
from bitarray.util import ba2int


class Reader:
    def __init__(self, data, length):
        self.bits = bitarray(endian="little")
        self.bits.frombytes(data)
        self.length = length
        self.pos = 0

    def take(self, n):
        assert self.pos + n <= self.length, "read past the update"
        field = self.bits[self.pos:self.pos + n]
        self.pos += n
        if n == 0:
            return 0
        # bitarray's little-endian order puts bit 0 of the field first.
        return ba2int(bitarray(field.to01()[::-1], endian="big"))

    def signed(self, n):
        negative = self.take(1)
        magnitude = self.take(n - 1)
        return -magnitude if negative else magnitude
