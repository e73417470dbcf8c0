; SYSTEST.COM: does with the device driver in PIC.SYS what DOS does with a DEVICE= line: loads
; it at the start of a free memory block, calls its strategy and interrupt entries with an INIT
; request (the text behind "DEVICE=" and, as DOS 5 does, the end of the memory it may use),
; then checks the answer: status 0100h (done), the resident end in the driver's own segment
; and within its first 256 bytes, and that the resident part still answers a later request
; (status 8103h, unknown command). Writes VERDICT.TXT: "PASS" or "FAIL" and the figures.
; The command tail is passed on to the driver's line after its name.
        org 100h
        cpu 8086

        cld
        mov bx, 1000h
        mov ah, 4Ah
        int 21h
        jc fail
        mov bx, 0FFFFh                  ; the largest block
        mov ah, 48h
        int 21h
        mov ah, 48h
        push bx
        int 21h
        pop bx
        jc fail
        mov [driver + 2], ax
        add ax, bx
        mov [request + 16], ax          ; the end of memory, as a segment
        mov word [request + 14], 0

        ; The DEVICE line: the driver's name, then this program's own tail.
        mov di, line + 7
        mov si, 81h
        mov cl, [80h]
        xor ch, ch
        rep movsb
        mov ax, 0A0Dh
        stosw

        mov dx, line
        mov byte [line + 7], 0
        mov ax, 3D00h
        int 21h
        mov byte [line + 7], ' '
        jc fail
        mov bx, ax
        push ds
        mov ds, [driver + 2]
        xor dx, dx
        mov cx, 8000h
        mov ah, 3Fh
        int 21h
        pop ds
        jc fail
        mov ah, 3Eh
        int 21h
        mov word [request + 18], line
        mov [request + 20], ds

        mov es, [driver + 2]
        mov ax, [es:6]
        mov [strategy], ax
        mov ax, [es:8]
        mov [interrupt], ax
        mov ax, es
        mov [strategy + 2], ax
        mov [interrupt + 2], ax

        mov byte [request], 25
        mov byte [request + 2], 0       ; INIT
        mov bx, request
        push ds
        pop es
        call far [strategy]
        call far [interrupt]
        push cs
        pop ds
        push cs
        pop es

        ; A later request to the resident part.
        mov byte [later], 13
        mov byte [later + 2], 3
        mov word [later + 3], 0
        mov bx, later
        call far [strategy]
        call far [interrupt]
        push cs
        pop ds
        push cs
        pop es

        mov di, verdict + 5
        mov ax, [request + 3]
        call hexWord
        mov al, ' '
        stosb
        mov ax, [request + 16]
        sub ax, [driver + 2]
        call hexWord
        mov al, ':'
        stosb
        mov ax, [request + 14]
        call hexWord
        mov al, ' '
        stosb
        mov ax, [later + 3]
        call hexWord
        mov ax, 0A0Dh
        stosw
        mov [verdictEnd], di

        cmp word [request + 3], 0100h
        jne .failed
        mov ax, [request + 16]
        cmp ax, [driver + 2]
        jne .failed
        cmp word [request + 14], 18
        jbe .failed
        cmp word [request + 14], 256
        ja .failed
        cmp word [later + 3], 8103h
        jne .failed
        mov word [verdict], 'PA'
        mov word [verdict + 2], 'SS'
.failed:
        mov dx, verdictName
        xor cx, cx
        mov ah, 3Ch
        int 21h
        jc fail
        mov bx, ax
        mov dx, verdict
        mov cx, [verdictEnd]
        sub cx, verdict
        mov ah, 40h
        int 21h
        mov ah, 3Eh
        int 21h
        mov ax, 4C00h
        int 21h

fail:
        mov ax, 4C01h
        int 21h

; AX as four hexadecimal digits at DI.
hexWord:
        push ax
        mov al, ah
        call hexByte
        pop ax
hexByte:
        push ax
        mov cl, 4
        shr al, cl
        call .digit
        pop ax
        and al, 0Fh
.digit:
        add al, '0'
        cmp al, '9'
        jbe .store
        add al, 'A' - '9' - 1
.store:
        stosb
        ret

verdictName     db 'VERDICT.TXT', 0
verdict         db 'FAIL '
                times 40 db 0
verdictEnd      dw 0
driver          dw 0, 0
strategy        dw 0, 0
interrupt       dw 0, 0
line            db 'PIC.SYS'
                times 140 db 0
request         times 32 db 0
later           times 32 db 0
