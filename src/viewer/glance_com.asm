; GLANCE as a DOS program: the image that a self-displaying COM file starts with. DOS loads it
; at offset 100h of its segment and enters it at its first byte; the picture that follows the
; image in the file is read from the file itself, found by the program's own path behind its
; environment (DOS 3 and later), since DOS loads no more than 64 KB of a COM file.
;
; Behind the jump at 100h lie a far entry to the option scan (for the tests, which call it
; with ES:DI = text and CX = its length; AL = mode code, AH = port, BL = 1 for a command line
; error) and the program's name.

%ifndef IMAGE_BYTES
%define IMAGE_BYTES 5744          ; the build passes glance_images.h's size
%endif

        org 100h

section .text

        jmp near comStart
        dw scanThunk
        db 'GLANCE'

comStart:
        cld
        mov bx, 1000h                   ; keep 64 KB
        mov ah, 4Ah
        int 21h
        jnc .sized
        mov dx, msgMemory
        call printText
        mov ax, 4C01h
        int 21h
.sized:
        mov dx, ignoreBreak             ; Ctrl-C and Ctrl-Break must not end the program with
        mov ax, 2523h                   ; the screen in graphics and its EMS pages taken (DOS
        int 21h                         ; puts the vector back when the program ends)
        mov cl, [80h]
        xor ch, ch
        cmp cx, 127
        jbe .tail
        mov cx, 127
.tail:
        mov [lineLen], cx
        mov si, 81h
        mov di, lineBuf
        rep movsb
        call ownName
        call glanceMain
        mov ah, 4Ch
        int 21h

; nameBuf = the program's path, empty when the environment holds none.
ownName:
        mov byte [nameBuf], 0
        mov ax, [2Ch]
        or ax, ax
        jz .none
        push es
        mov es, ax
        xor di, di
.find:
        cmp word [es:di], 0
        je .found
        inc di
        cmp di, 7FFEh
        jb .find
        jmp .out
.found:
        add di, 2
        cmp word [es:di], 1
        jb .out
        add di, 2
        xor si, si
.copy:
        mov al, [es:di]
        mov [nameBuf + si], al
        or al, al
        jz .out
        inc di
        inc si
        cmp si, 127
        jb .copy
        mov byte [nameBuf + si], 0
.out:
        pop es
.none:
        ret

ignoreBreak:
        iret

; Memory from DOS.
allocParas:
        mov ah, 48h
        int 21h
        ret

; The option scan called from outside: ES:DI = the text, CX = its length.
scanThunk:
        push ds
        push si
        push di
        push cs
        pop ds
        cmp cx, 127
        jbe .length
        mov cx, 127
.length:
        mov [lineLen], cx
        xor si, si
        jcxz .copied
.copy:
        mov al, [es:di]
        mov [lineBuf + si], al
        inc di
        inc si
        loop .copy
.copied:
        push es
        push ds
        pop es
        call scanOptions
        pop es
        mov bl, 0
        jnc .scanned
        mov bl, 1
.scanned:
        mov al, [optMode]
        mov ah, [optPort]
        pop di
        pop si
        pop ds
        retf

%include "glance_core.inc"
